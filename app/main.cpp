#include "app/program.h"
#include "common/platform.h"
#include "common/programnames.h"

#include <QApplication>

int main(int argc, char** argv)
{
    mirelo::platform::prepareWindowSystem();
    QApplication app(argc, argv);
    mirelo::setProgramNames();
    QApplication::setApplicationVersion(QStringLiteral(MIRELO_VERSION));

    mirelo::Program program;
    if (const auto status = program.startUp()) {
        return *status;
    }
    return QApplication::exec();
}
