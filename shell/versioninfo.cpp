/*
 * Supplies the description, support address and version number as text for display.
 */
#include "shell/versioninfo.h"

namespace mirelo {

QString supportHomePage()
{
    return QString::fromUtf8(build::supportUrl);
}

VersionInfo programVersionInfo()
{
    VersionInfo info;
    // Only description and comments are set here; the title and the numbers keep their values from
    // VersionInfo's definition.
    info.description = QStringLiteral(
        "Mirelo は、4 個の LED が点滅するキットのマイコン内蔵 EEPROM にある点滅パターンを"
        "読み出し、編集し、書き込むためのソフトウエアです。"
        "64 ステップのモードと時間を表で編集し、パターンはファイルに保存できます。"
        "自作の点滅パターンができたら、ぜひ仲間と共有してください。");
    info.comments = QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : ") + supportHomePage();
    return info;
}

QString versionNumberText(const VersionInfo& info)
{
    // Numbers 1, 1 and 1 give "1.1.1".
    return QStringLiteral("%1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision);
}

} // namespace mirelo
