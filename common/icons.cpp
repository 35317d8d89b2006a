#include "icons.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace, so it is called from out here.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace mirelo {

void ensureIconResources()
{
    initIconResources();
}

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QIcon pictureForPalette(const QString& resource, const QPalette& palette)
{
    ensureIconResources();
    // On a light palette the picture is used as it is, read when it is first drawn.
    if (!isDarkPalette(palette)) {
        return QIcon(resource);
    }
    const QImage picture(resource);
    if (picture.isNull()) {
        return QIcon(resource);
    }
    // The picture's shape, a pixel wider all round, in the palette's text colour beneath it.
    const QImage shape = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage halo(shape.size(), QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    {
        QPainter painter(&halo);
        for (const QPoint offset : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0),
                                    QPoint(1, 0), QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)}) {
            painter.drawImage(offset, shape);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(halo.rect(), palette.color(QPalette::ButtonText));
    }
    QImage outlined = halo;
    {
        QPainter painter(&outlined);
        painter.drawImage(0, 0, shape);
    }
    return QIcon(QPixmap::fromImage(outlined));
}

} // namespace mirelo
