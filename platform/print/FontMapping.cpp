// From a LOGFONTA to a Qt font on a printer, and the metrics GetTextMetrics reports.
#include "platform/print/Print_private.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::print::detail {

namespace {

// The default font's size: what a printer's own default font usually is.
constexpr double kDefaultPointSize = 10.0;
// QFont::setStretch accepts 1 to 4000 (per cent).
constexpr int kMaxStretch = 4000;

struct Generic {
    const char* family;
    QFont::StyleHint hint;
};

// The generic face for a pitch-and-family byte. The family decides; the pitch only when no
// family is given. No family and no pitch is the printer's default face, which is fixed-pitch.
Generic GenericFor(BYTE pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return {"serif", QFont::Serif};
    case FF_SWISS:
        return {"sans-serif", QFont::SansSerif};
    case FF_SCRIPT:
        return {"cursive", QFont::Cursive};
    case FF_DECORATIVE:
        return {"fantasy", QFont::Decorative};
    case FF_MODERN:
        return {"monospace", QFont::TypeWriter};
    default:
        break;
    }
    if ((pitchAndFamily & 0x03) == VARIABLE_PITCH)
        return {"sans-serif", QFont::SansSerif};
    return {"monospace", QFont::TypeWriter};
}

QString FaceName(const LOGFONTA& logFont)
{
    const std::size_t n = strnlen(logFont.lfFaceName, LF_FACESIZE);
    return QString::fromUtf8(logFont.lfFaceName, static_cast<qsizetype>(n));
}

int Weight(LONG weight)
{
    if (weight <= 0)
        return QFont::Normal;
    return std::clamp(static_cast<int>(std::lround(weight / 100.0)) * 100, 100, 900);
}

// The em size in device units for lfHeight: negative is the em size itself, positive the cell
// height (ascent + descent), scaled through the face's own proportions.
int EmSize(QFont font, LONG height, const QPaintDevice& device, int dpi)
{
    if (height < 0)
        return static_cast<int>(std::min<LONG>(-height, 0x7FFF));
    if (height == 0)
        return static_cast<int>(std::lround(kDefaultPointSize * dpi / 72.0));
    font.setPixelSize(static_cast<int>(std::min<LONG>(height, 0x7FFF)));
    const QFontMetricsF metrics(font, &device);
    const double cell = metrics.ascent() + metrics.descent();
    if (cell <= 0)
        return static_cast<int>(height);
    return std::max(1, static_cast<int>(std::lround(double(height) * height / cell)));
}

} // namespace

QFont MakeQFont(const LOGFONTA& logFont, const QPaintDevice& device, int dpi)
{
    const Generic generic = GenericFor(logFont.lfPitchAndFamily);
    const QString face = FaceName(logFont);
    QFont font;
    if (face.isEmpty())
        font.setFamilies(QStringList{QString::fromLatin1(generic.family)});
    else
        font.setFamilies(QStringList{face, QString::fromLatin1(generic.family)});
    font.setStyleHint(generic.hint);
    font.setFixedPitch(generic.hint == QFont::TypeWriter);
    font.setWeight(static_cast<QFont::Weight>(Weight(logFont.lfWeight)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    // Printed text is measured and drawn character by character: no kerning, and outlines as
    // designed (no hinting), so that widths add up and scale with the size.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(EmSize(font, logFont.lfHeight, device, dpi));
    if (logFont.lfWidth > 0) {
        const double natural = QFontMetricsF(font, &device).averageCharWidth();
        if (natural > 0) {
            const int stretch = static_cast<int>(std::lround(100.0 * logFont.lfWidth / natural));
            font.setStretch(std::clamp(stretch, 1, kMaxStretch));
        }
    }
    return font;
}

TEXTMETRICA MakeTextMetrics(const QFont& font, const LOGFONTA& logFont, const QPaintDevice& device,
                            int dpi)
{
    const QFontMetrics metrics(font, &device);
    const bool fixedPitch = QFontInfo(font).fixedPitch();
    TEXTMETRICA tm{};
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, metrics.leading());
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
    tm.tmWeight = font.weight();
    tm.tmDigitizedAspectX = dpi;
    tm.tmDigitizedAspectY = dpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    BYTE family = logFont.lfPitchAndFamily & 0xF0;
    if (family == FF_DONTCARE)
        family = fixedPitch ? FF_MODERN : FF_SWISS;
    tm.tmPitchAndFamily = family | TMPF_VECTOR | TMPF_TRUETYPE | (fixedPitch ? 0 : TMPF_FIXED_PITCH);
    tm.tmCharSet = logFont.lfCharSet;
    return tm;
}

GdiObject* DefaultFontObject()
{
    static GdiObject font = [] {
        GdiObject f;
        f.logFont.lfWeight = FW_NORMAL;
        f.logFont.lfCharSet = ANSI_CHARSET;
        f.logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        return f;
    }();
    return &font;
}

} // namespace qv::print::detail
