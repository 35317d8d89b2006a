/*
 * Builds the texts the program shows about itself: the support address from the build settings
 * goes through supportPageText() into the comments of programVersionInfo().
 */
#include "versioninfo.h"

#include <QCoreApplication>

namespace mirelo {

QString supportHomePage()
{
    return QString::fromUtf8(build::supportUrl);
}

VersionInfo programVersionInfo()
{
    VersionInfo info;
    // Title and version numbers keep their defaults. The text is translated at the call, so a
    // translator installed later does not change it.
    info.description = QCoreApplication::translate(
        "mirelo::VersionInfo",
        "Mirelo は、4 個の LED が点滅するキットのマイコン内蔵 EEPROM に記憶された点滅パターンを"
        "書き換えるためのソフトウエアです。64 ステップのモードと時間を表で編集してキットに"
        "書き込むと、LED の点滅のしかたが変わります。パターンは .eep ファイルに保存できます。"
        "オリジナルの点滅パターンができたら、タイトルを付けて、ぜひほかのユーザーと共有して"
        "ください。");
    info.comments = supportPageText();
    return info;
}

QString supportPageText()
{
    return QCoreApplication::translate("mirelo::VersionInfo", "ｻﾎﾟｰﾄﾍﾟｰｼﾞ : %1")
        .arg(supportHomePage());
}

QString versionNumberText(const VersionInfo& info)
{
    return QStringLiteral("%1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision);
}

} // namespace mirelo
