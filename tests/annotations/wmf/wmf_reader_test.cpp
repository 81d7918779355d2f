// The WMF reader: headers and checksum, each record kind it understands, the drawing state, the
// refused and damaged files, and the units per inch of metafile pictures.
#include "annotations/wmf/wmf_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "annotations/wmf/wmf_fixture.h"

using namespace wmf;

namespace {

// Created objects take table slots in order, so the pen lands in slot 0 and the brush in slot 1,
// the numbers the two selects use. A colour is split over two words: the first holds green in its
// high byte and red in its low byte, the second holds blue. So 0x00FF is red 255 and 0xFF00 is
// green 255.
CWmfBuilder WithPenAndBrush() {
  CWmfBuilder b;
  b.Record(kCreatePen, {2, 3, 0, 0x00FF, 0x0000})    // dotted, width 3, red
      .Record(kCreateBrush, {0, 0xFF00, 0x0000, 0})  // solid green
      .Record(kSelectObject, {0})
      .Record(kSelectObject, {1});
  return b;
}

TEST(WmfReader, PlaceableFileWithPenBrushAndRectangle) {
  CWmfBuilder b = WithPenAndBrush();
  // Rectangle parameters come in the order bottom, right, top, left, so {40, 30, 20, 10} must be
  // read as left 10, top 20, right 30, bottom 40.
  b.Placeable(1440).Record(kRectangle, {40, 30, 20, 10});
  CWmfReader r;
  ASSERT_EQ(ReadWmfData(r, b.Bytes()), S_OK);
  EXPECT_TRUE(r.placeable);
  EXPECT_EQ(r.placeableHeader.unitsPerInch, 1440);
  ASSERT_EQ(r.shapes.size(), 1u);
  const CWmfShape& s = r.shapes[0];
  EXPECT_EQ(s.kind, EWmfShapeKind::Rectangle);
  EXPECT_EQ((std::vector<float>{s.left, s.top, s.right, s.bottom}), (std::vector<float>{10, 20, 30, 40}));
  EXPECT_EQ(s.state.penStyle, 2);
  EXPECT_EQ(s.state.penWidth, 3);
  EXPECT_EQ(s.state.penColor, RGB(255, 0, 0));
  EXPECT_EQ(s.state.brushStyle, 0);
  EXPECT_EQ(s.state.brushColor, RGB(0, 255, 0));
  EXPECT_TRUE(r.HasShapes());

  // The placeable header is optional: the same records without it still give the rectangle, and
  // only the flag differs.
  CWmfReader plain;
  ASSERT_EQ(ReadWmfData(plain, WithPenAndBrush().Record(kRectangle, {40, 30, 20, 10}).Bytes()), S_OK);
  EXPECT_FALSE(plain.placeable);
  EXPECT_EQ(plain.shapes.size(), 1u);

  // The builder is copied, so the good picture stays as it was. Its records are the ones accepted
  // above, so the refusal can come only from the placeable header.
  CWmfReader corrupted;
  EXPECT_EQ(ReadWmfData(corrupted, CWmfBuilder(b).Placeable(1440, false).Bytes()), E_INVALIDARG);
}

// Twelve records give nine shapes: the window origin, the window extent and the move only change
// the reader's state, while the clip rectangle is kept in the list like a drawn shape.
TEST(WmfReader, EveryShapeRecord) {
  CWmfBuilder b;
  b.Record(kSetWindowOrg, {-5, 7})
      .Record(kSetWindowExt, {-100, 200})
      .Record(kMoveTo, {2, 1})
      .Record(kLineTo, {4, 3})
      .Record(kPolygon, {3, 0, 0, 10, 0, 10, 10})
      .Record(kPolyline, {3, 1, 1, 2, 2, 3, 3})                       // A, B, C
      .Record(kPolyPolygon, {2, 2, 3, 0, 0, 1, 1, 5, 5, 6, 6, 7, 7})  // {P0 P1} {P2 P3 P4}
      .Record(kRoundRect, {6, 8, 40, 30, 20, 10})
      .Record(kEllipse, {4, 3, 2, 1})
      .Record(kIntersectClipRect, {40, 30, 20, 10})
      .Record(kArc, {8, 7, 6, 5, 4, 3, 2, 1})
      .Record(kPie, {8, 7, 6, 5, 4, 3, 2, 1});
  CWmfReader r;
  ASSERT_EQ(ReadWmfData(r, b.Bytes()), S_OK);
  // Coordinate pairs are stored with y first: {-5, 7} is y -5 and x 7. The extent keeps its sign,
  // because a negative one means a flipped axis.
  EXPECT_EQ(r.windowOriginX, 7);
  EXPECT_EQ(r.windowOriginY, -5);
  EXPECT_EQ(r.windowExtentX, 200);
  EXPECT_EQ(r.windowExtentY, -100);
  ASSERT_EQ(r.shapes.size(), 9u);

  // A line starts at the current point, (1, 2) from the move, and leaves its end (3, 4) as the new
  // current point.
  const CWmfShape& line = r.shapes[0];
  EXPECT_EQ(line.kind, EWmfShapeKind::Poly);
  EXPECT_FALSE(line.closed);
  EXPECT_EQ(line.points, (std::vector<CWmfPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(r.current, (CWmfPoint{3, 4}));

  // Point lists store x first, unlike the single pairs above, and the reader hands them out last
  // point first. Code that compares or draws them has to expect this order.
  EXPECT_TRUE(r.shapes[1].closed);
  EXPECT_EQ(r.shapes[1].points, (std::vector<CWmfPoint>{{10, 10}, {10, 0}, {0, 0}}));
  EXPECT_FALSE(r.shapes[2].closed);
  EXPECT_EQ(r.shapes[2].points, (std::vector<CWmfPoint>{{3, 3}, {2, 2}, {1, 1}}));

  // The record holds the number of polygons, then the size of each, then all points in one run.
  // The reversal covers the whole run, so the three-point polygon comes first. The sizes must be
  // taken in reverse as well, or P2 would end up in the wrong polygon.
  const CWmfShape& pp = r.shapes[3];
  EXPECT_EQ(pp.kind, EWmfShapeKind::PolyPolygon);
  ASSERT_EQ(pp.polygons.size(), 2u);
  EXPECT_EQ(pp.polygons[0], (std::vector<CWmfPoint>{{7, 7}, {6, 6}, {5, 5}}));
  EXPECT_EQ(pp.polygons[1], (std::vector<CWmfPoint>{{1, 1}, {0, 0}}));

  // A rounded rectangle shares the plain one's kind and differs by its flag. The corner height (6)
  // precedes the corner width (8) in the record.
  const CWmfShape& rr = r.shapes[4];
  EXPECT_EQ(rr.kind, EWmfShapeKind::Rectangle);
  EXPECT_TRUE(rr.rounded);
  EXPECT_EQ(rr.cornerWidth, 8);
  EXPECT_EQ(rr.cornerHeight, 6);
  EXPECT_EQ((std::vector<float>{rr.left, rr.top, rr.right, rr.bottom}), (std::vector<float>{10, 20, 30, 40}));

  EXPECT_EQ(r.shapes[5].kind, EWmfShapeKind::Ellipse);
  EXPECT_EQ((std::vector<float>{r.shapes[5].left, r.shapes[5].bottom}), (std::vector<float>{1, 4}));
  EXPECT_EQ(r.shapes[6].kind, EWmfShapeKind::ClipRect);

  // Arc and pie share one layout, read from the back: box left, top, right, bottom are 1 to 4, the
  // start point is (5, 6) and the end point is (7, 8).
  for (size_t i : {7u, 8u}) {
    const CWmfShape& a = r.shapes[i];
    EXPECT_EQ(a.kind, i == 7 ? EWmfShapeKind::Arc : EWmfShapeKind::Pie);
    EXPECT_EQ(a.pie, i == 8);
    EXPECT_EQ((std::vector<int>{a.boxLeft, a.boxTop, a.boxRight, a.boxBottom}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a.start.x, 5);
    EXPECT_EQ(a.start.y, 6);
    EXPECT_EQ(a.end.x, 7);
    EXPECT_EQ(a.end.y, 8);
  }
}

// Each line keeps the drawing state of its moment, which lets one picture show all the steps. The
// first is drawn with the blue pen, the second after the restore with the red one. The third has
// the new brush and still the red pen, although that pen's object was deleted from slot 0:
// selecting puts the pen's values into the state, which no longer depends on the table.
TEST(WmfReader, SavedStatesAndObjectSlots) {
  CWmfBuilder b;
  b.Record(kCreatePen, {0, 1, 0, 0x00FF, 0})     // slot 0: red
      .Record(kCreatePen, {0, 5, 0, 0, 0x00FF})  // slot 1: blue
      .Record(kSelectObject, {0})
      .Record(kSaveDC, {})
      .Record(kSelectObject, {1})
      .Record(kLineTo, {1, 1})
      .Record(kRestoreDC, {-1})
      .Record(kLineTo, {2, 2})
      .Record(kRestoreDC, {-1})  // nothing saved: the state stays
      .Record(kDeleteObject, {0})
      .Record(kCreateBrush, {1, 0, 0, 0})  // takes the freed slot 0
      .Record(kSelectObject, {0})
      .Record(kLineTo, {3, 3});
  CWmfReader r;
  ASSERT_EQ(ReadWmfData(r, b.Bytes()), S_OK);
  ASSERT_EQ(r.shapes.size(), 3u);
  EXPECT_EQ(r.shapes[0].state.penColor, RGB(0, 0, 255));
  EXPECT_EQ(r.shapes[1].state.penColor, RGB(255, 0, 0));
  EXPECT_EQ(r.shapes[1].state.penWidth, 1);
  EXPECT_EQ(r.shapes[2].state.brushStyle, 1);
  EXPECT_EQ(r.shapes[2].state.penColor, RGB(255, 0, 0));
  EXPECT_EQ(r.objects[0].type, EWmfObjectType::Brush);
}

// Creating an object when every slot is taken is no error: the pen is dropped and no font is
// overwritten. Fonts occupy slots as type Other, so that the slot numbers of later objects still
// match the file.
TEST(WmfReader, FullObjectTableGivesNoSlot) {
  CWmfBuilder b;
  for (int i = 0; i < kWmfObjectSlots; ++i) b.Record(kCreateFont, {0, 0});
  b.Record(kCreatePen, {0, 1, 0, 0, 0});
  CWmfReader r;
  ASSERT_EQ(ReadWmfData(r, b.Bytes()), S_OK);
  for (const CWmfObject& o : r.objects) EXPECT_EQ(o.type, EWmfObjectType::Other);
}

// Refused pictures and damaged files: a clear error, never a read outside the data.
TEST(WmfReader, RefusedAndDamagedFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
    HRESULT result;
  };
  // The cuts at the end of the table rely on this layout: an 18-byte header, then the line record
  // with a 4-byte size, a 2-byte function and two 2-byte parameters. So 19 bytes end inside the
  // size, 22 just before the function, and 26 after the first of the two parameters.
  const QByteArray valid = CWmfBuilder().Record(kLineTo, {1, 1}).Bytes();
  // E_NOTIMPL is expected for the stretched bitmap and for selecting a font or a free slot,
  // E_INVALIDARG for the rest, including the stretch-blit mode. A record's size counts 16-bit
  // words and includes its own size and function fields, so anything below 3 is impossible, and a
  // size of 0 would never move the reader forward.
  const Case cases[] = {
      {"stretch-blit mode", CWmfBuilder().Record(kSetStretchBltMode, {3}).Bytes(), E_INVALIDARG},
      {"stretched bitmap", CWmfBuilder().Record(kStretchDib, {0, 0, 0}).Bytes(), E_NOTIMPL},
      {"selecting a font", CWmfBuilder().Record(kCreateFont, {0}).Record(kSelectObject, {0}).Bytes(), E_NOTIMPL},
      {"selecting a free slot", CWmfBuilder().Record(kSelectObject, {3}).Bytes(), E_NOTIMPL},
      {"select slot out of range", CWmfBuilder().Record(kSelectObject, {128}).Bytes(), E_INVALIDARG},
      {"delete slot out of range", CWmfBuilder().Record(kDeleteObject, {0xFFFF}).Bytes(), E_INVALIDARG},
      {"record size 0", CWmfBuilder().RawRecord(0, kLineTo, {1, 1}).Bytes(), E_INVALIDARG},
      {"record size 2", CWmfBuilder().RawRecord(2, kLineTo, {1, 1}).Bytes(), E_INVALIDARG},
      {"record beyond the file", CWmfBuilder().RawRecord(0x7FFFFFFF, kLineTo, {1, 1}).Bytes(), E_INVALIDARG},
      {"skipped record beyond the file", CWmfBuilder().RawRecord(40, 0x0626, {1}).Bytes(false), E_INVALIDARG},
      {"polygon count beyond the record", CWmfBuilder().Record(kPolygon, {0xFFFF, 1, 1}).Bytes(), E_INVALIDARG},
      {"polyline without a count", CWmfBuilder().Record(kPolyline, {}).Bytes(), E_INVALIDARG},
      {"poly-polygon counts beyond the record", CWmfBuilder().Record(kPolyPolygon, {2, 0xFFFF, 0xFFFF, 1, 1}).Bytes(),
       E_INVALIDARG},
      {"poly-polygon count beyond the record", CWmfBuilder().Record(kPolyPolygon, {0xFFFF}).Bytes(), E_INVALIDARG},
      {"rectangle short of parameters", CWmfBuilder().Record(kRectangle, {1, 2}).Bytes(), E_INVALIDARG},
      {"pen short of parameters", CWmfBuilder().Record(kCreatePen, {0, 1}).Bytes(), E_INVALIDARG},
      {"largest record 0", CWmfBuilder().LargestRecord(0).Record(kLineTo, {1, 1}).Bytes(), E_INVALIDARG},
      {"truncated header", valid.left(10), E_INVALIDARG},
      {"truncated placeable header", CWmfBuilder().Placeable(96).Bytes().left(12), E_INVALIDARG},
      {"empty file", QByteArray(), E_INVALIDARG},
      {"half a record size", valid.left(19), E_INVALIDARG},
      {"record function cut off", valid.left(22), E_INVALIDARG},
      {"truncated line", valid.left(26), E_INVALIDARG},
  };
  // Each case gets a fresh reader, so nothing read from one damaged file can influence the next.
  for (const Case& c : cases) {
    CWmfReader r;
    EXPECT_EQ(ReadWmfData(r, c.bytes), c.result) << c.name;
  }
}

TEST(WmfReader, FilesAndUnitsPerInch) {
  QTemporaryDir dir;
  const QString wmf = dir.filePath("a.WMF"), bad = dir.filePath("b.wmf"), plain = dir.filePath("c.wmf");
  ASSERT_TRUE(CWmfBuilder().Placeable(1440).Record(kLineTo, {1, 1}).Save(wmf));
  ASSERT_TRUE(CWmfBuilder().Placeable(1440, false).Save(bad));
  ASSERT_TRUE(CWmfBuilder().Save(plain));
  CWmfReader r;
  EXPECT_EQ(ReadWmfFile(r, CFilePath(wmf)), S_OK);
  EXPECT_EQ(r.shapes.size(), 1u);
  CWmfReader missing;
  EXPECT_EQ(ReadWmfFile(missing, CFilePath(dir.filePath("none.wmf"))), E_INVALIDARG);

  // An enhanced-metafile header: 1024 pixels over 270 mm is 96 per inch, truncated.
  QByteArray emf(108, '\0');
  // The first field holds 1, the type of an enhanced-metafile header record. Beyond it only the
  // two fields set below are filled.
  emf[0] = 1;
  // Writes a 32-bit value with its lowest byte first, as the format stores it: 1024 becomes 00 04
  // 00 00.
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) emf[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // 270 mm are 10.63 inches, and 1024 / 10.63 is 96.3, which gives the 96 expected below.
  put(72, 1024);
  put(80, 270);
  const QString emfPath = dir.filePath("d.emf"), png = dir.filePath("e.png"), tiny = dir.filePath("f.emf");
  QFile f(emfPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(emf) == 108);
  f.close();
  put(80, 2);  // 0.08 inch: too small to divide by
  QFile g(tiny);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly) && g.write(emf) == 108);
  g.close();
  QFile p(png);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly) && p.write("\x89PNG\r\n\x1a\n") == 8);
  p.close();

  // 1 is the answer whenever no usable unit is found: a refused or absent placeable header, a
  // device too narrow, another file type or a missing file. Callers can therefore divide by the
  // result without a check for zero.
  struct Case {
    QString path;
    int units;
  };
  for (const Case& c : {Case{wmf, 1440}, Case{bad, 1}, Case{plain, 1}, Case{emfPath, 96}, Case{tiny, 1}, Case{png, 1},
                        Case{dir.filePath("none.wmf"), 1}})
    EXPECT_EQ(GetMetafileUnitsPerInch(CFilePath(c.path)), c.units) << c.path.toStdString();
}

}  // namespace
