// The capture printer's settings: where each field lies in the device mode, the answers without
// one, the limits, the capture defaults on the printer, and captured pages made PNG files.
#include "exchange/print_capture_settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>

#include "core/settings/settings_store.h"
#include "platform/capture/capture_simulator.h"
#include "support/environment.h"
#include "support/outside_readers.h"

namespace {

using F = CapturePublicField;
using V = CaptureValue;
using T = CaptureText;

// Reads a field straight from its bytes, without the accessors under test, so that a setter and
// getter sharing one wrong offset are still caught. The bytes are copied with memcpy because some
// offsets, such as 6630, are not multiples of four. Two-byte fields come back sign-extended.
LONG Raw(const std::vector<BYTE>& mode, size_t offset, int width) {
  if (width == 2) {
    int16_t v;
    std::memcpy(&v, mode.data() + offset, 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, mode.data() + offset, 4);
  return v;
}

// One zeroed buffer serves all the tables in turn. Every table writes through the setter and then
// looks at the raw bytes, so the offsets written here are what fixes the layout; the enum names
// play no part in it.
TEST(CaptureDevMode, EveryFieldLiesAtItsOffset) {
  std::vector<BYTE> mode(kCaptureDevModeBytes, 0);
  const struct {
    F field;
    size_t offset;
    int width;
  } publics[] = {{F::kDriverVersion, 66, 2},      {F::kOrientation, 76, 2},   {F::kPaperSize, 78, 2},
                 {F::kPaperLength, 80, 2},        {F::kPaperWidth, 82, 2},    {F::kHorizontalResolution, 90, 2},
                 {F::kVerticalResolution, 96, 2}, {F::kBitsPerPixel, 168, 4}, {F::kPanningWidth, 212, 4}};
  for (const auto& c : publics) {
    // 77 fits both widths. For the four-byte fields the raw read also covers the upper bytes,
    // which must be zero.
    SetCapturePublicField(mode.data(), c.field, 77);
    EXPECT_EQ(Raw(mode, c.offset, c.width), 77) << c.offset;
    EXPECT_EQ(GetCapturePublicField(mode.data(), c.field), 77) << c.offset;
  }
  const struct {
    V field;
    size_t offset;
    int width;
  } values[] = {{V::kImageFormat, 224, 4}, {V::kColorMode, 228, 4},    {V::kValue232, 232, 4},
                {V::kValue236, 236, 4},    {V::kValue240, 240, 4},     {V::kValue244, 244, 4},
                {V::kCustomWidth, 248, 4}, {V::kCustomHeight, 252, 4}, {V::kValue780, 780, 4},
                {V::kValue6014, 6014, 2},  {V::kValue6016, 6016, 2},   {V::kValue6626, 6626, 4},
                {V::kValue6630, 6630, 4},  {V::kAngle6634, 6634, 4},   {V::kValue6638, 6638, 4},
                {V::kValue7162, 7162, 4},  {V::kValue7166, 7166, 4}};
  for (const auto& c : values) {
    // 3 is small enough to pass every limit on these fields: the colour mode stops at 3, and the
    // field at 780 turns a 7 into 0. A larger number here would test the limits instead of the
    // offsets.
    SetCaptureValue(mode.data(), c.field, 3);
    EXPECT_EQ(Raw(mode, c.offset, c.width), 3) << c.offset;
  }
  const struct {
    T field;
    size_t offset;
    int chars;
  } texts[] = {{T::kText256, 256, 260},   {T::kText784, 784, 260},   {T::kText1304, 1304, 260},
               {T::kText1824, 1824, 9},   {T::kText1842, 1842, 4},   {T::kMessageName, 1850, 260},
               {T::kText2370, 2370, 260}, {T::kText2890, 2890, 260}, {T::kText3410, 3410, 260},
               {T::kText3930, 3930, 260}, {T::kText4970, 4970, 260}, {T::kText5490, 5490, 260},
               {T::kText6018, 6018, 128}, {T::kText6274, 6274, 128}, {T::kText6642, 6642, 260}};
  for (const auto& c : texts) {
    // The count in the table includes the terminating zero, so the longest text that fits is one
    // character shorter. For the field at 1842 with 4 characters, "xxx" is taken and "xxxy" is
    // refused whole, not cut.
    const QString fits(c.chars - 1, u'x');
    EXPECT_FALSE(SetCaptureText(mode.data(), c.field, fits + u'y')) << c.offset;
    ASSERT_TRUE(SetCaptureText(mode.data(), c.field, fits)) << c.offset;
    EXPECT_EQ(QString::fromUtf16(GetCaptureText(mode.data(), c.field)), fits) << c.offset;
    // The getter alone would agree with a setter that used the same wrong place; the first
    // character in the raw bytes ties both to the offset.
    EXPECT_EQ(std::memcmp(mode.data() + c.offset, fits.utf16(), 2), 0) << c.offset;
  }
  const struct {
    CaptureFlags flags;
    size_t offset;
    int bit;
  } flags[] = {{CaptureFlags::kA, 220, 2},
               {CaptureFlags::kA, 220, 25},
               {CaptureFlags::kB, 776, 5},
               {CaptureFlags::kC, 6010, 9},
               {CaptureFlags::kD, 6622, 24}};
  for (const auto& c : flags) {
    SetCaptureFlag(mode.data(), c.flags, c.bit);
    // Only the bit in question is compared, since a flag word holds many. For bit 5 both sides are
    // 32, while TestCaptureFlag answers a plain 1 or 0 whatever the bit.
    EXPECT_EQ(Raw(mode, c.offset, 4) & (1 << c.bit), 1 << c.bit) << c.offset;
    EXPECT_EQ(TestCaptureFlag(mode.data(), c.flags, c.bit), 1);
    ClearCaptureFlag(mode.data(), c.flags, c.bit);
    EXPECT_EQ(TestCaptureFlag(mode.data(), c.flags, c.bit), 0);
  }
  // Bits the words do not have are left alone.
  SetCaptureFlag(mode.data(), CaptureFlags::kA, 12);
  EXPECT_EQ(Raw(mode, 220, 4) & (1 << 12), 0);
  LOGFONTW font;
  // Only the height is set and compared. It is the first member of LOGFONTW, so its raw offset is
  // also where the whole font begins.
  font.lfHeight = -13;
  SetCaptureFont(mode.data(), font);
  EXPECT_EQ(Raw(mode, 6530, 4), -13);
}

// Callers may pass a null mode, and these answers are then what they work with. The numbers are
// part of the behaviour: a changed default changes what is used whenever no device mode could be
// had.
TEST(CaptureDevMode, WithoutADeviceModeEveryGetterAnswersItsDefault) {
  EXPECT_EQ(GetCapturePublicField(nullptr, F::kOrientation), 1);
  EXPECT_EQ(GetCapturePublicField(nullptr, F::kPaperWidth), 1);
  EXPECT_EQ(GetCapturePublicField(nullptr, F::kHorizontalResolution), 300);
  EXPECT_EQ(GetCapturePublicField(nullptr, F::kVerticalResolution), 300);
  EXPECT_EQ(GetCaptureValue(nullptr, V::kImageFormat), 4);
  EXPECT_EQ(GetCaptureValue(nullptr, V::kColorMode), 0);
  EXPECT_EQ(GetCaptureValue(nullptr, V::kValue6014), 30);
  EXPECT_EQ(GetCaptureValue(nullptr, V::kValue6016), 30);
  // The text getter answers a null pointer here, not an empty text, so a caller has to allow for
  // it.
  EXPECT_EQ(GetCaptureText(nullptr, T::kMessageName), nullptr);
  EXPECT_EQ(TestCaptureFlag(nullptr, CaptureFlags::kD, 0), 1);
  // Without a mode the mask comes back as if the bit were set: 1 << 3 is 8 and 1 << 5 is 32. With
  // a mode, a clear bit gives 0.
  EXPECT_EQ(MaskCaptureFlag(nullptr, CaptureFlags::kA, 3), 8u);
  EXPECT_EQ(MaskCaptureFlag(nullptr, CaptureFlags::kA, 5), 32u);
  EXPECT_TRUE(TestCaptureFlagBClear6(nullptr));
  // The page size has defaults of its own and is not worked out from the default fields: a paper
  // width of 1 at 300 dpi would come to about one pixel, not 1728.
  EXPECT_EQ(GetCapturePageWidth(nullptr), 1728);
  EXPECT_EQ(GetCapturePageHeight(nullptr), 2200);
  EXPECT_FALSE(SetCaptureText(nullptr, T::kText256, QStringLiteral("a")));
  SetCaptureValue(nullptr, V::kColorMode, 3);  // nothing to write into
  LOGFONTW gui;
  // The fallback font is the system's stock GUI font, so its height is asked for here instead of
  // being written as a number.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(GetCaptureFont(nullptr).lfHeight, gui.lfHeight);
}

TEST(CaptureDevMode, LimitsOfTheStoredValues) {
  std::vector<BYTE> mode(kCaptureDevModeBytes, 0);
  BYTE* m = mode.data();
  const struct {
    V field;
    LONG set, stored, read;
  } cases[] = {{V::kImageFormat, 25, 19, 19},    {V::kImageFormat, 21, 21, 21}, {V::kColorMode, 7, 3, 3},
               {V::kValue236, 150, 99, 99},      {V::kValue244, 250, 250, 199}, {V::kValue780, 7, 0, 0},
               {V::kValue780, 6, 6, 6},          {V::kValue6014, 150, 150, 30}, {V::kValue6014, 100, 100, 100},
               {V::kValue6016, 0, 0, 30},        {V::kValue6016, 101, 101, 30}, {V::kValue6016, 1, 1, 1},
               {V::kAngle6634, -180, -180, -180}};
  // The limits differ by field. Image format 25 reads back as 19 although 21 is kept, and 7 in the
  // field at 780 becomes 0. The fields at 6014 and 6016 read 30 for anything outside 1 to 100: 0,
  // 101 and 150 give 30, while 1 and 100 give themselves.
  for (const auto& c : cases) {
    SetCaptureValue(m, c.field, c.set);
    EXPECT_EQ(GetCaptureValue(m, c.field), c.read) << c.set;
  }
  EXPECT_EQ(Raw(mode, 6014, 2), 100);
  // The -180 of the last case must still be in the field, so that case has to stay the last one
  // for the angle. Unlike a colour mode that is too large, an angle past the limit is ignored and
  // not brought down to the nearest allowed value.
  SetCaptureValue(m, V::kAngle6634, 181);
  EXPECT_EQ(GetCaptureValue(m, V::kAngle6634), -180) << "out of range: not stored";

  // The colour mode sets the bits per pixel.
  SetCaptureValue(m, V::kColorMode, 0);
  EXPECT_EQ(GetCapturePublicField(m, F::kBitsPerPixel), 1);
  SetCaptureValue(m, V::kColorMode, 7);
  EXPECT_EQ(Raw(mode, 228, 4), 3);
  // The depth has to come from the limited mode: 7 is stored as 3, which means 24 bits. An unknown
  // mode gives 1 bit, as 4 does below, so limiting too late could leave a colour page with a
  // one-bit depth.
  EXPECT_EQ(GetCapturePublicField(m, F::kBitsPerPixel), 24);
  EXPECT_EQ(CaptureBitsPerPixelOfColorMode(1), 8);
  EXPECT_EQ(CaptureBitsPerPixelOfColorMode(2), 8);
  EXPECT_EQ(CaptureBitsPerPixelOfColorMode(3), 24);
  EXPECT_EQ(CaptureBitsPerPixelOfColorMode(4), 1);

  // Masked tests of flags A, and flags B's inverted bit 6.
  SetCaptureFlag(m, CaptureFlags::kA, 5);
  // The mask test gives the bit's own value, 1 << 5 = 32, and 0 for bit 3, which was not set in
  // this buffer.
  EXPECT_EQ(MaskCaptureFlag(m, CaptureFlags::kA, 5), 32u);
  EXPECT_EQ(MaskCaptureFlag(m, CaptureFlags::kA, 3), 0u);
  EXPECT_TRUE(TestCaptureFlagBClear6(m));
  SetCaptureFlag(m, CaptureFlags::kB, 6);
  EXPECT_FALSE(TestCaptureFlagBClear6(m));
}

TEST(CaptureDevMode, ResolutionCodesAndPageSizes) {
  std::vector<BYTE> mode(kCaptureDevModeBytes, 0);
  BYTE* m = mode.data();
  const struct {
    short orientation;
    LONG code, horizontal, vertical;
  } cases[] = {{1, 150, 150, 150}, {1, -1, 100, 100}, {1, -2, 200, 200}, {1, -3, 300, 300}, {1, -4, 600, 600},
               {1, -5, 204, 98},   {1, -6, 204, 196}, {2, -5, 98, 204},  {2, -6, 196, 204}, {1, -72, 72, 72}};
  for (const auto& c : cases) {
    // The orientation is written before the codes because two of them depend on it: -5 means 204
    // by 98 upright but 98 by 204 with orientation 2, and -6 turns in the same way. Codes -1 to -4
    // stand for fixed resolutions, another negative such as -72 loses its sign, and a positive
    // number is taken as it is.
    SetCapturePublicField(m, F::kOrientation, c.orientation);
    SetCaptureResolution(m, true, c.code);
    SetCaptureResolution(m, false, c.code);
    EXPECT_EQ(GetCapturePublicField(m, F::kHorizontalResolution), c.horizontal) << c.code << " " << c.orientation;
    EXPECT_EQ(GetCapturePublicField(m, F::kVerticalResolution), c.vertical) << c.code << " " << c.orientation;
  }
  // The last case left 72 dpi behind, and the pixel sizes below depend on the resolution.
  SetCaptureResolution(m, true, 300);
  SetCaptureResolution(m, false, 300);
  SetCapturePublicField(m, F::kPaperSize, DMPAPER_A4);
  // Paper sizes are in tenths of a millimetre, so pixels are size * dpi / 254: 2100 * 300 / 254 =
  // 2480.3 and 2970 * 300 / 254 = 3507.9. The second shows that the result is rounded, not cut
  // off.
  SetCapturePublicField(m, F::kPaperWidth, 2100);
  SetCapturePublicField(m, F::kPaperLength, 2970);
  EXPECT_EQ(GetCapturePageWidth(m), 2480);   // 2480.3
  EXPECT_EQ(GetCapturePageHeight(m), 3508);  // 3507.9
  // With paper size 259 the page is the custom width and height, taken as pixels: the 300 dpi and
  // the A4 measures still in the mode no longer count.
  SetCapturePublicField(m, F::kPaperSize, 259);
  SetCaptureValue(m, V::kCustomWidth, 640);
  SetCaptureValue(m, V::kCustomHeight, 480);
  EXPECT_EQ(GetCapturePageWidth(m), 640);
  EXPECT_EQ(GetCapturePageHeight(m), 480);
}

// Gives each test a known set of printers. The system's own are hidden, so a real capture printer
// on the machine cannot be found by mistake, and one printer of another driver is there to be
// passed over.
class CapturePrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(true);
    platform::TestPrinter plain;
    plain.name = QStringLiteral("Plain");
    plain.pdfPath = folder + QStringLiteral("/plain.pdf");
    platform::AddTestPrinter(plain);
  }
  void TearDown() override {
    platform::RemoveTestPrinters();
    platform::SetSystemPrintersHidden(false);
    // Settings outlast a test. A data type left behind by one that failed halfway would keep the
    // printer from opening in the next.
    DeleteSetting(0, kPrintCaptureKey, QStringLiteral("DataType"));
  }
  // A capture printer as the simulator installs it, under another name and driver spelling.
  void AddCapturePrinter(const QString& name, const QString& driver, WORD version = 0x600) {
    platform::capture::CPrintCaptureSimulator(folder).InstallPrinter();
    // The mode must be copied before the simulator's printer is removed below, since it is looked
    // up by that printer's name.
    std::vector<BYTE> mode = platform::TestPrinterDevMode(QString::fromUtf16(platform::capture::kCapturePrinterName));
    platform::TestPrinter printer;
    printer.name = name;
    printer.pdfPath = folder + QStringLiteral("/capture.pdf");
    printer.driver = driver;
    printer.driverVersion = version;
    // The driver's private part starts at byte 220, right after the public DEVMODEW. Only that
    // part is carried over; the version is given separately so that a test can choose another.
    printer.driverBlock.assign(mode.begin() + 220, mode.end());
    printer.dataTypes << QString::fromUtf16(platform::capture::kCaptureDataType);
    platform::RemoveTestPrinters();
    platform::AddTestPrinter(printer);
  }
  // Initialised with the fixture object, so it is already set when SetUp builds a path from it.
  QString folder = QString::fromStdString(testing_support::MakeTempFolder("capture"));
};

TEST_F(CapturePrinter, NoCapturePrinterMeansNothing) {
  EXPECT_TRUE(FindPrintCapturePrinters().isEmpty());
  EXPECT_TRUE(GetPrintCaptureDevMode().empty());
  // With no capture printer this must do nothing, and above all must not write capture defaults to
  // some other printer; the write count of "Plain" shows it.
  EnsurePrintCaptureDefaults();
  EXPECT_EQ(platform::TestPrinterDevModeWrites(QStringLiteral("Plain")), 0);
}

TEST_F(CapturePrinter, TheFirstPrinterOfTheDriverAnyCaseGivesItsDeviceModeWithTheDefaults) {
  AddCapturePrinter(QStringLiteral("First capture"), QStringLiteral("kavra print capture DRIVER"));
  platform::TestPrinter second;
  second.name = QStringLiteral("Second capture");
  // The second printer has the exact driver name, the first a different case. A comparison that
  // minded case would skip the first and return this one.
  second.driver = kPrintCaptureDriverName;
  platform::AddTestPrinter(second);
  EXPECT_EQ(FindPrintCapturePrinters(), QStringLiteral("First capture"));

  const std::vector<BYTE> mode = GetPrintCaptureDevMode();
  // Stops the test if no mode came back, because the getters below would answer their null
  // defaults or read past a short buffer.
  ASSERT_EQ(mode.size(), kCaptureDevModeBytes);
  const BYTE* m = mode.data();
  // This text comes from the driver's own block, so it shows that the defaults were laid over the
  // printer's mode and not over an empty one.
  EXPECT_EQ(QString::fromUtf16(GetCaptureText(m, T::kMessageName)),
            QString::fromUtf16(platform::capture::kCaptureDriverMessage));
  EXPECT_EQ(TestCaptureFlag(m, CaptureFlags::kA, 13), 1);
  EXPECT_EQ(TestCaptureFlag(m, CaptureFlags::kA, 19), 0);
  EXPECT_EQ(GetCaptureValue(m, V::kImageFormat), 18);
  EXPECT_EQ(GetCaptureValue(m, V::kColorMode), 3);
  EXPECT_EQ(GetCapturePublicField(m, F::kBitsPerPixel), 24);
  EXPECT_EQ(GetCapturePublicField(m, F::kHorizontalResolution), 90);
  EXPECT_EQ(GetCapturePublicField(m, F::kVerticalResolution), 90);
  // Bits 0, 2 and 3 are on and bit 1 between them is off, so a whole-word assignment of ones would
  // fail.
  for (int bit : {0, 2, 3}) EXPECT_EQ(TestCaptureFlag(m, CaptureFlags::kB, bit), 1) << bit;
  EXPECT_EQ(TestCaptureFlag(m, CaptureFlags::kB, 1), 0);
}

// The search goes by driver name alone and still finds the printer; the version is checked only
// when the device mode is asked for. 0x500 is refused where the helper's usual 0x600 is accepted.
TEST_F(CapturePrinter, ADriverOfAnotherVersionGivesNoDeviceMode) {
  AddCapturePrinter(QStringLiteral("Old capture"), kPrintCaptureDriverName, 0x500);
  EXPECT_EQ(FindPrintCapturePrinters(), QStringLiteral("Old capture"));
  EXPECT_TRUE(GetPrintCaptureDevMode().empty());
}

TEST_F(CapturePrinter, ThePrintersDefaultsAreWrittenOnceThroughTheConfiguredDataType) {
  AddCapturePrinter(QStringLiteral("Capture"), kPrintCaptureDriverName);
  // A data type the driver does not take: the printer does not open for writing.
  ASSERT_EQ(SetSettingString(0, kPrintCaptureKey, QStringLiteral("DataType"), QStringLiteral("NOTOURS")), 0u);
  EnsurePrintCaptureDefaults();
  EXPECT_EQ(platform::TestPrinterDevModeWrites(QStringLiteral("Capture")), 0);

  // The default data type is the driver's own.
  DeleteSetting(0, kPrintCaptureKey, QStringLiteral("DataType"));
  EnsurePrintCaptureDefaults();
  EXPECT_EQ(platform::TestPrinterDevModeWrites(QStringLiteral("Capture")), 1);
  // Read back from the printer itself, not through GetPrintCaptureDevMode, which puts the capture
  // defaults into its result and would hide a missing write.
  const std::vector<BYTE> mode = platform::TestPrinterDevMode(QStringLiteral("Capture"));
  EXPECT_EQ(GetCapturePublicField(mode.data(), F::kHorizontalResolution), 90);
  EXPECT_EQ(GetCapturePublicField(mode.data(), F::kVerticalResolution), 90);
  EXPECT_EQ(GetCapturePublicField(mode.data(), F::kBitsPerPixel), 24);
  EXPECT_EQ(GetCapturePublicField(mode.data(), F::kPanningWidth), 11);

  // Settings that already match are not written back.
  EnsurePrintCaptureDefaults();
  // The count stays at 1, so calling this repeatedly costs no further writes to the printer.
  EXPECT_EQ(platform::TestPrinterDevModeWrites(QStringLiteral("Capture")), 1);
}

TEST_F(CapturePrinter, CapturedPagesBecomePngFilesOfAtMost900PixelsWide) {
  struct Case {
    int width, height, pngWidth, pngHeight;
  };
  // A page wider than 900 pixels is shrunk in proportion and lands one pixel under the exact 900
  // by 1260, at 899 by 1259. One of exactly 900 keeps its size, and a small one is not enlarged.
  for (const Case& c : {Case{1000, 1400, 899, 1259}, Case{900, 1200, 900, 1200}, Case{300, 200, 300, 200}}) {
    const QString bmp = folder + QStringLiteral("/page%1.bmp").arg(c.width);
    QImage page(c.width, c.height, QImage::Format_RGB32);
    page.fill(Qt::red);
    ASSERT_TRUE(page.save(bmp, "BMP"));
    const QString png = ConvertCapturedPageToPng(bmp);
    ASSERT_EQ(png, folder + QStringLiteral("/page%1.png").arg(c.width));
    // An outside program reads the file, so its format and size do not rest on Qt reading back
    // what Qt wrote.
    EXPECT_EQ(testing_support::RunOutsideReader(QStringLiteral("identify"),
                                                {QStringLiteral("-format"), QStringLiteral("%m %w %h"), png}),
              QStringLiteral("PNG %1 %2").arg(c.pngWidth).arg(c.pngHeight));
  }
  // Unreadable, and unsaveable (a folder stands where the PNG would go): no path.
  QFile(folder + QStringLiteral("/broken.bmp")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(ConvertCapturedPageToPng(folder + QStringLiteral("/broken.bmp")).isEmpty());
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/page300.png.d")));
  // The loop left a PNG of this name, and a folder cannot be made while the file is there. The
  // bitmap itself stays readable, so the failure below can only come from saving.
  QFile::remove(folder + QStringLiteral("/page300.png"));
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/page300.png")));
  EXPECT_TRUE(ConvertCapturedPageToPng(folder + QStringLiteral("/page300.bmp")).isEmpty());
}

}  // namespace
