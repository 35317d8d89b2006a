/*
 * Builds proportional and fixed-pitch fonts under two Japanese family names and registers the
 * families that stand in for them. The substitutions are keyed by the same name functions the
 * fonts are built with, so the two cannot drift apart.
 */
#include "fonts.h"

#include <QStringList>

namespace mirelo {

QString proportionalFontName()
{
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QString fixedFontName()
{
    return QStringLiteral("ＭＳ ゴシック");
}

void installFontSubstitutions()
{
    // The order is the order of preference: a later family is tried only when the earlier ones are
    // not installed.
    QFont::insertSubstitutions(proportionalFontName(),
                               {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                QStringLiteral("VL PGothic"),
                                QStringLiteral("Droid Sans Fallback")});
    QFont::insertSubstitutions(
        fixedFontName(), {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("IPAGothic"),
                          QStringLiteral("VL Gothic"), QStringLiteral("Droid Sans Fallback")});
}

QFont proportionalFont(int pointSize, bool bold)
{
    QFont font(proportionalFontName(), pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont fixedFont(int pointSize, bool bold)
{
    QFont font(fixedFontName(), pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace mirelo
