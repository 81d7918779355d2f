// Stands in for the crash-helper program: writes the arguments it was started with, one a line,
// to "<second argument>.helper" (written whole, then renamed into place) and exits.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string target = std::string(argv[2]) + ".helper";
  const std::string part = target + ".part";
  {
    std::ofstream out(part);
    for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
  }
  return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
