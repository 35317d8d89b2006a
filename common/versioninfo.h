#pragma once

#include "buildconfig.h"

#include <QString>

namespace mirelo {

// What the program says about itself: the About box, the main window's caption and the
// support page all read from here.
struct VersionInfo
{
    int major = build::versionMajor;
    int minor = build::versionMinor;
    int revision = build::versionRevision;
    QString title = QStringLiteral("Mirelo");
    QString description;
    QString comments;
};

VersionInfo programVersionInfo();

// "1.1.1": the three numbers as plain decimal digits joined by ".".
QString versionNumberText(const VersionInfo& info);

QString supportHomePage();
// "ｻﾎﾟｰﾄﾍﾟｰｼﾞ : " and the support page, as the About box shows it.
QString supportPageText();

} // namespace mirelo
