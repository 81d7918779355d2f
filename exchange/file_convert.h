// CFileConvert: IFileConverter over the external converter programs, chosen by the files'
// extensions, for one user operation (a drop, a paste or an open).
//
// Rules: every converter is started from an argument vector (program, input, output), never
// through a shell, and succeeded when its output exists (the sound and video converters: exists
// and is not empty). A missing program and a failure are each told once per converter and
// operation; after a cancelled sound or video conversion nothing more is converted. Presentation
// files need the presentation program, which this platform lacks, so their import says so.
#pragma once

#include <QString>

#include "exchange/interfaces/converter_ui.h"
#include "exchange/interfaces/file_converter.h"

// The converter programs, as the install information names them (empty: not installed).
struct CConverterPaths {
  QString boardmere;   // BoardmereConverterPath
  QString legacy;      // VQKConverterPath
  QString sound;       // SoundConverterPath
  QString video;       // VideoConverterPath
  QString powerPoint;  // PPTConverterPath
};

class CFileConvert final : public IFileConverter {
 public:
  CFileConvert(IConverterUi* ui, CConverterPaths paths) : m_ui(ui), m_paths(std::move(paths)) {}
  HRESULT ConvertFile(const CFilePath& input, const CFilePath& output) override;
  void ShowUnsupportedMediaMessage() override;

 private:
  enum Converter { kBoardmere, kLegacy, kSound, kVideo, kPowerPoint, kConverterCount };
  bool RunWaited(Converter converter, const CFilePath& input, const CFilePath& output);
  bool RunWithProgress(Converter converter, const CFilePath& input, const CFilePath& output);
  bool RunPowerPointConverter(const CFilePath& input, const CFilePath& output);
  const QString& ProgramOf(Converter converter) const;
  void ReportConverterMissing(Converter converter);
  void ReportConverterFailed(Converter converter);

  bool m_bCancelled = false;
  IConverterUi* m_ui;
  CConverterPaths m_paths;
  bool m_missingReported[kConverterCount] = {};
  bool m_failureReported[kConverterCount] = {};
};

// Whether the presentation program is installed: never on this platform.
bool IsPowerPointInstalled();
