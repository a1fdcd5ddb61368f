// The test prefix draws the scripts Tovi's users write as glyphs, not as the empty boxes of a
// missing character: each letter is drawn with the dialog faces, as the controls draw their
// texts, and compared with the drawing of a character no font has.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pixels of one text drawn black on white in a 48 x 32 bitmap.
std::vector<uint32_t> Drawn(HFONT font, const std::wstring& text) {
  constexpr int kWidth = 48, kHeight = 32;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all = {0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 4, 4, text.data(), int(text.size()));
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(pixels, pixels + kWidth * kHeight);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

}  // namespace

TEST(Fonts, EveryScriptDrawsAsGlyphsInTheDialogFaces) {
  const struct {
    const char* script;
    std::wstring letter;
  } letters[] = {
      {"Latin", L"\u00E9"},   {"Cyrillic", L"\u0416"}, {"Greek", L"\u03A9"},  {"Arabic", L"\u0628"},
      {"Chinese", L"\u65E5"}, {"Japanese", L"\u3042"}, {"Korean", L"\uD55C"},
  };
  HFONT shellDialog =
      CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
  HFONT sansSerif =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
  const struct {
    const char* face;
    HFONT font;
  } faces[] = {{"MS Shell Dlg", shellDialog},
               {"MS Sans Serif", sansSerif},
               {"the default GUI font", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))}};
  for (const auto& f : faces) {
    const std::vector<uint32_t> blank = Drawn(f.font, L"");
    const std::vector<uint32_t> missing = Drawn(f.font, L"\u0378");  // unassigned: no font has it
    ASSERT_NE(missing, blank) << f.face << ": a missing character draws nothing to compare with";
    for (const auto& l : letters) {
      const std::vector<uint32_t> drawn = Drawn(f.font, l.letter);
      EXPECT_NE(drawn, missing) << f.face << ": " << l.script << " draws as a missing character";
      EXPECT_NE(drawn, blank) << f.face << ": " << l.script << " draws nothing";
    }
  }
  DeleteObject(shellDialog);
  DeleteObject(sansSerif);
}
