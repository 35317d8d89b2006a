#include "patterngridview.h"

#include "twips.h"
#include "gridmodel.h"
#include "gridtablemodel.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <array>
#include <cmath>
#include <optional>

namespace mirelo {

namespace {

constexpr int headingRowHeight = 600; // twips
constexpr int defaultRowHeight = 240; // twips, the height a 9-point grid row has by default
constexpr int headingPadding = 4;     // pixels either side of a heading's text
constexpr int minimumStepsInSight = 4;

// A heading band whose coloured sections are painted by hand: several styles draw header
// sections with their own gradients and drop the model's background brush.
class HeadingView : public QHeaderView
{
public:
    explicit HeadingView(Qt::Orientation orientation, QWidget* parent)
        : QHeaderView(orientation, parent)
    {}

    void setExtent(int extent)
    {
        m_extent = extent;
        updateGeometry();
    }

    // Across the band, its extent once set; the grid places its headings by that alone. Qt's
    // own hint would measure the text of every section each time the grid asks.
    QSize sizeHint() const override
    {
        if (m_extent > 0) {
            return orientation() == Qt::Horizontal ? QSize(length(), m_extent)
                                                   : QSize(m_extent, length());
        }
        return QHeaderView::sizeHint();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const QVariant background =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole)
                    : QVariant();
        // A step or column that holds selected cells has its heading in bold, over a bar in the
        // selection frame's colour; the heading colours themselves stay the LEDs'.
        const bool selected =
            selectionModel() && (orientation() == Qt::Horizontal
                                     ? selectionModel()->columnIntersectsSelection(logicalIndex, {})
                                     : selectionModel()->rowIntersectsSelection(logicalIndex, {}));
        if (!background.canConvert<QBrush>()) {
            // The style's own section, marked as the style marks a selected one (in bold).
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = logicalIndex;
            option.text =
                model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            if (selected) {
                option.state |= QStyle::State_On;
            }
            painter->save();
            style()->drawControl(QStyle::CE_Header, &option, painter, this);
            if (selected) {
                painter->fillRect(rect.right() - 2, rect.top(), 3, rect.height(),
                                  palette().color(QPalette::Highlight));
            }
            painter->restore();
            return;
        }
        painter->save();
        painter->fillRect(rect, qvariant_cast<QBrush>(background));
        if (selected) {
            painter->fillRect(rect.left(), rect.bottom() - 2, rect.width(), 3,
                              palette().color(QPalette::Highlight));
        }
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The backgrounds are fixed light colours, so the text stays black whatever the theme.
        painter->setPen(Qt::black);
        QFont headingFont = font();
        headingFont.setBold(selected);
        painter->setFont(headingFont);
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                          model()->headerData(logicalIndex, orientation()).toString());
        painter->restore();
    }

private:
    int m_extent = 0;
};

// The fixed cell where the heading row meets the heading column, drawn like a heading section
// and readable as a label.
class CornerHeading : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect();
        option.text = text();
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.orientation = Qt::Horizontal;
        painter.drawControl(QStyle::CE_Header, option);
    }
};

// Everything a cell's picture depends on: two cells that agree here look the same.
struct CellLook
{
    QSize size;
    int ratio = 1;
    QStyle::State state;
    QString text;
    QFont font;
    int alignment = 0;
    int features = 0;
    int elide = 0;
    int direction = 0;
    int position = 0;
    QRgb background = 0;
    bool backgroundFilled = false;
    QRgb underneath = 0;
    std::array<QRgb, QPalette::NColorRoles> colours{};

    friend bool operator==(const CellLook&, const CellLook&) = default;
};

size_t qHash(const CellLook& look, size_t seed = 0)
{
    seed = qHashMulti(seed, look.size.width(), look.size.height(), look.ratio,
                      look.state.toInt(), look.text, look.font, look.alignment, look.features,
                      look.background, look.underneath);
    return qHashRange(look.colours.begin(), look.colours.end(), seed);
}

// Selected cells in their LED's heading colour (darker where the preview plays), with black
// text, instead of the style's one highlight colour: the selection reads as the LEDs it covers.
//
// A cell's picture is drawn once and copied from then on, for as long as nothing it depends on
// changes: a whole grid painted anew (the busy look of a command, its end, a scroll, the
// preview's tint moving) no longer lays out and shapes every cell's text.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(PatternGridView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* viewport = m_view->viewport();
        const QBrush& underneath = viewport->palette().brush(viewport->backgroundRole());
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Copied only where the copy has exactly the pixels the style would draw: on plain
        // colours, at a whole-pixel place and scale, without icons or check boxes. The current
        // cell's focus frame is antialiased, and its edge pixels come out a shade apart from
        // one place to another; it is one cell, drawn as it is.
        const QTransform& transform = painter->transform();
        const bool plain =
            !(cell.state & QStyle::State_HasFocus) && underneath.style() == Qt::SolidPattern &&
            (cell.backgroundBrush.style() == Qt::NoBrush ||
             cell.backgroundBrush.style() == Qt::SolidPattern) &&
            !(cell.features & (QStyleOptionViewItem::HasDecoration |
                               QStyleOptionViewItem::HasCheckIndicator)) &&
            ratio == std::floor(ratio) && transform.type() <= QTransform::TxTranslate &&
            transform.dx() == std::floor(transform.dx()) &&
            transform.dy() == std::floor(transform.dy());
        if (!plain) {
            paintCell(painter, cell);
            return;
        }
        CellLook look;
        look.size = cell.rect.size();
        look.ratio = static_cast<int>(ratio);
        look.state = cell.state;
        look.text = cell.text;
        look.font = cell.font;
        look.alignment = static_cast<int>(cell.displayAlignment);
        look.features = static_cast<int>(cell.features);
        look.elide = cell.textElideMode;
        look.direction = cell.direction;
        look.position = cell.viewItemPosition;
        look.backgroundFilled = cell.backgroundBrush.style() == Qt::SolidPattern;
        look.background = look.backgroundFilled ? cell.backgroundBrush.color().rgba() : 0;
        look.underneath = underneath.color().rgba();
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled)
                                               ? QPalette::Disabled
                                           : !(cell.state & QStyle::State_Active)
                                               ? QPalette::Inactive
                                               : QPalette::Active;
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            look.colours[static_cast<std::size_t>(role)] =
                cell.palette.color(group, static_cast<QPalette::ColorRole>(role)).rgba();
        }
        QPixmap picture;
        if (const auto kept = m_looks.constFind(look);
            kept == m_looks.constEnd() || !QPixmapCache::find(*kept, &picture)) {
            picture = QPixmap(cell.rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(underneath.color());
            QPainter drawing(&picture);
            QStyleOptionViewItem atOrigin = cell;
            atOrigin.rect.moveTo(0, 0);
            paintCell(&drawing, atOrigin);
            drawing.end();
            if (m_looks.size() >= maxCellLooks) {
                m_looks.clear();
            }
            m_looks.insert(look, QPixmapCache::insert(picture));
        }
        painter->drawPixmap(cell.rect.topLeft(), picture);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const GridTableModel* table = m_view->tableModel();
        if (!(option->state & QStyle::State_Selected) || !table) {
            return;
        }
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush =
            table->selectedColour(GridTableModel::gridRow(index), GridTableModel::gridCol(index));
        option->palette.setColor(QPalette::Text, Qt::black);
    }

private:
    // Every look the 512 cells can have at once, with room for a few palettes and sizes.
    static constexpr qsizetype maxCellLooks = 4096;

    void paintCell(QPainter* painter, const QStyleOptionViewItem& cell) const
    {
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

    const PatternGridView* m_view;
    mutable QHash<CellLook, QPixmapCache::Key> m_looks;
};

} // namespace

PatternGridView::PatternGridView(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("patternGrid"));
    setAccessibleName(tr("点滅パターン"));

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One rectangle of cells, which the grid model owns (selectionCommand).
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setItemDelegate(new CellDelegate(this));
    // Tab leaves the grid like it leaves any other control.
    setTabKeyNavigation(false);
    // Keys must arrive as key events with their characters, not as composed input.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCornerButtonEnabled(false);

    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* header = new HeadingView(orientation, this);
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Clicks on headings select through the grid model (eventFilter).
        header->setSectionsClickable(false);
        header->setHighlightSections(true);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->viewport()->installEventFilter(this);
        if (orientation == Qt::Horizontal) {
            setHorizontalHeader(header);
        } else {
            setVerticalHeader(header);
        }
    }

    m_corner = new CornerHeading(this);
    m_corner->setObjectName(QStringLiteral("patternGridCorner"));
    m_corner->setAlignment(Qt::AlignCenter);
    m_corner->installEventFilter(this);
}

PatternGridView::~PatternGridView() = default;

void PatternGridView::setGridModel(GridModel* grid)
{
    if (m_grid) {
        disconnect(m_grid, nullptr, this, nullptr);
        disconnect(this, nullptr, m_grid, nullptr);
    }
    QItemSelectionModel* oldSelection = selectionModel();
    GridTableModel* oldTable = m_table;
    m_grid = grid;
    m_table = grid ? new GridTableModel(*grid, this) : nullptr;
    setModel(m_table);
    delete oldSelection;
    delete oldTable;
    if (!grid) {
        return;
    }
    const auto follow = [this] {
        if (!m_grid->isHidden() && !m_inBulk) {
            followModel(Scrolling::IntoSight);
        }
    };
    connect(grid, &GridModel::currentCellChanged, this, follow);
    connect(grid, &GridModel::selectionChanged, this, follow);
    // A bulk operation (a fill, a read, an undo) ends on a cell the user did not go to: the
    // marker follows it, the view stays where the user was. What the operation reports on its
    // way out, before it is shown again, is followed then.
    connect(grid, &GridModel::hidden, this, [this] { m_inBulk = true; });
    connect(grid, &GridModel::shown, this, [this] {
        m_inBulk = false;
        followModel(Scrolling::None);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_following) {
            takeViewSelection();
        }
    });
    connect(grid, &GridModel::cellTextChanged, this, [this](int row, int col) {
        if (row == 0 && col == 0) {
            m_corner->setText(m_grid->cellText(0, 0));
        }
    });
    connect(this, &QAbstractItemView::clicked, grid, &GridModel::click);

    layOutFromHeadings();
    followModel(Scrolling::None);
}

void PatternGridView::layOutFromHeadings()
{
    m_corner->setText(m_grid->cellText(0, 0));
    auto* columns = static_cast<HeadingView*>(horizontalHeader());
    auto* rows = static_cast<HeadingView*>(verticalHeader());

    // Each column as wide as its heading (the step numbers for the first), at the grid's font.
    const QFontMetrics metrics(font());
    for (int col = 0; col < GridModel::colCount; ++col) {
        int textWidth = metrics.horizontalAdvance(m_grid->cellText(0, col));
        if (col == 0) {
            for (int row = 1; row < GridModel::rowCount; ++row) {
                textWidth =
                    std::max(textWidth, metrics.horizontalAdvance(m_grid->cellText(row, 0)));
            }
        }
        m_natural[static_cast<std::size_t>(col)] = textWidth + 2 * headingPadding;
    }
    for (QWidget* heading : {static_cast<QWidget*>(columns), static_cast<QWidget*>(rows),
                             static_cast<QWidget*>(m_corner)}) {
        heading->setFont(font());
    }

    columns->setExtent(std::max(twips(headingRowHeight), metrics.height() + 2 * headingPadding));
    // The style's minimum would widen the narrow "time" columns beyond their headings.
    columns->setMinimumSectionSize(1);

    const int rowHeight = std::max(twips(defaultRowHeight), metrics.height() + 2);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    applyColumnWidths();
    updateGeometry();
    emit columnsLaidOut();
}

int PatternGridView::naturalHeadingWidth() const
{
    return m_natural[0];
}

int PatternGridView::naturalLedWidth(int led) const
{
    if (led < 1 || led > 4) {
        return 0;
    }
    return m_natural[static_cast<std::size_t>(2 * led - 1)] +
           m_natural[static_cast<std::size_t>(2 * led)];
}

void PatternGridView::alignColumns(int headingWidth, int ledWidth)
{
    m_alignedHeading = headingWidth;
    m_alignedLed = ledWidth;
    applyColumnWidths();
    updateGeometry();
}

std::array<int, GridModel::colCount> PatternGridView::leastColumnWidths() const
{
    std::array<int, GridModel::colCount> widths = m_natural;
    widths[0] = std::max(widths[0], m_alignedHeading);
    for (int led = 1; led <= 4; ++led) {
        const auto mode = static_cast<std::size_t>(2 * led - 1);
        const int natural = naturalLedWidth(led);
        if (m_alignedLed > natural && natural > 0) {
            // Both columns of the LED widen alike.
            widths[mode] = (m_alignedLed * m_natural[mode] + natural / 2) / natural;
            widths[mode + 1] = m_alignedLed - widths[mode];
        }
    }
    return widths;
}

void PatternGridView::applyColumnWidths()
{
    const std::array<int, GridModel::colCount> least = leastColumnWidths();
    static_cast<HeadingView*>(verticalHeader())->setExtent(least[0]);
    int total = 0;
    for (int col = 1; col < GridModel::colCount; ++col) {
        total += least[static_cast<std::size_t>(col)];
    }
    // A wider grid shares its extra room among the columns, as they are wide.
    const int extra = std::max(0, viewport()->width() - total);
    int given = 0;
    int sum = 0;
    for (int col = 1; col < GridModel::colCount; ++col) {
        sum += least[static_cast<std::size_t>(col)];
        const int share = total > 0 ? extra * sum / total : 0;
        setColumnWidth(col - 1, least[static_cast<std::size_t>(col)] + share - given);
        given = share;
    }
    updateGeometries();
}

QSize PatternGridView::minimumSizeHint() const
{
    const std::array<int, GridModel::colCount> least = leastColumnWidths();
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (const int w : least) {
        width += w;
    }
    // The headings and a few steps.
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                       minimumStepsInSight * verticalHeader()->defaultSectionSize();
    return {width, height};
}

QSize PatternGridView::sizeHint() const
{
    return minimumSizeHint();
}

void PatternGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_grid) {
        applyColumnWidths();
    }
}

void PatternGridView::followModel(Scrolling scrolling)
{
    if (!m_table) {
        return;
    }
    const QModelIndex cell = m_table->indexOfCell(m_grid->currentRow(), m_grid->currentColumn());
    const GridRange range = m_grid->selection();
    m_following = true;
    // The view scrolls to a new current index by itself; only a move of the user's may.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(autoScrolling && scrolling == Scrolling::IntoSight);
    if (!cell.isValid()) {
        selectionModel()->clear();
    } else {
        const QItemSelection cells(m_table->indexOfCell(range.firstRow, range.firstColumn),
                                   m_table->indexOfCell(range.lastRow, range.lastColumn));
        if (selectionModel()->selection() != cells) {
            selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
        }
        if (cell != currentIndex()) {
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        }
    }
    setAutoScroll(autoScrolling);
    m_following = false;
    // The outline around the selection is drawn over the cells' edges: both the old and the
    // new one need repainting, not only the cells whose selected state changed.
    if (range != m_outlined) {
        viewport()->update(QRegion(outlineRect(m_outlined)) | QRegion(outlineRect(range)));
        m_outlined = range;
    }
    // scrollTo also repaints the cell: only when it is not fully in sight already.
    if (scrolling == Scrolling::IntoSight && cell.isValid() &&
        !viewport()->rect().contains(visualRect(cell))) {
        scrollTo(cell);
    }
}

QRect PatternGridView::outlineRect(const GridRange& range) const
{
    if (!m_table || range.isEmpty()) {
        return {};
    }
    return visualRect(m_table->indexOfCell(range.firstRow, range.firstColumn))
        .united(visualRect(m_table->indexOfCell(range.lastRow, range.lastColumn)));
}

void PatternGridView::takeViewSelection()
{
    // Something other than this view selected (a screen reader, clearSelection): the model
    // takes the rectangle around it, or the current cell alone when nothing is left.
    const QItemSelection selection = selectionModel()->selection();
    if (!m_grid || !m_table) {
        return;
    }
    if (selection.isEmpty()) {
        m_grid->setCurrentCell(m_grid->currentRow(), m_grid->currentColumn());
        followModel(Scrolling::IntoSight);
        return;
    }
    GridRange range{GridModel::lastStepRow + 1, 0, GridModel::colCount, 0};
    for (const QItemSelectionRange& part : selection) {
        range.firstRow = std::min(range.firstRow, part.top() + 1);
        range.lastRow = std::max(range.lastRow, part.bottom() + 1);
        range.firstColumn = std::min(range.firstColumn, part.left() + 1);
        range.lastColumn = std::max(range.lastColumn, part.right() + 1);
    }
    m_grid->setSelection(range);
    followModel(Scrolling::IntoSight);
}

void PatternGridView::selectAll()
{
    if (m_grid) {
        m_grid->selectAll();
    }
}

QItemSelectionModel::SelectionFlags PatternGridView::selectionCommand(const QModelIndex&,
                                                                      const QEvent*) const
{
    // The view never selects by itself: every selection comes from the grid model.
    return QItemSelectionModel::NoUpdate;
}

void PatternGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_grid && !m_following && current.isValid()) {
        const int row = GridTableModel::gridRow(current);
        const int col = GridTableModel::gridCol(current);
        if (m_dragging) {
            m_grid->extendSelection(row, col);
        } else {
            m_grid->setCurrentCell(row, col);
        }
    }
}

void PatternGridView::keyPressEvent(QKeyEvent* event)
{
    if (!m_grid) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (const auto action = cursorActionOf(event->key())) {
        // The model moves, with its cell rules; the view follows it.
        const QModelIndex target = moveCursor(*action, event->modifiers());
        if (target.isValid()) {
            const int row = GridTableModel::gridRow(target);
            const int col = GridTableModel::gridCol(target);
            if (event->modifiers() & Qt::ShiftModifier) {
                m_grid->extendSelection(row, col);
            } else {
                m_grid->setCurrentCell(row, col);
            }
        }
        event->accept();
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // Shortcuts are the window's, the clipboard's and select-all among them: the view's own
        // (which copy one cell's text, or select without the model) are left out.
        event->ignore();
        return;
    }
    int code = -1;
    switch (event->key()) {
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    default:
        if (!event->text().isEmpty() && event->text().at(0).unicode() >= 0x20) {
            code = event->text().at(0).unicode();
        }
        break;
    }
    if (code < 0) {
        // Tab and Escape, and keys without a character: the view's (Tab leaves the grid).
        QTableView::keyPressEvent(event);
        return;
    }
    // Every character key is the grid's, also those its rules ignore: none of them may start
    // the view's own keyboard search.
    m_grid->keyPress(code);
    event->accept();
}

void PatternGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (m_grid && cell.isValid()) {
        const int row = GridTableModel::gridRow(cell);
        const int col = GridTableModel::gridCol(cell);
        if (event->button() == Qt::RightButton && m_grid->selection().contains(row, col)) {
            // The context menu that follows works on the whole selection.
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
            m_grid->extendSelection(row, col);
        } else {
            m_grid->setCurrentCell(row, col);
        }
        m_dragging = event->button() == Qt::LeftButton;
    }
    QTableView::mousePressEvent(event);
}

void PatternGridView::mouseMoveEvent(QMouseEvent* event)
{
    // The view moves its current index to the cell under the pointer while the button is
    // held; currentChanged turns that into extending the model's selection.
    m_dragging = m_dragging && (event->buttons() & Qt::LeftButton);
    QTableView::mouseMoveEvent(event);
}

void PatternGridView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QTableView::mouseReleaseEvent(event);
}

void PatternGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_grid || !m_table) {
        return;
    }
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    // A frame around a selection of several cells, so that its edge reads where two LEDs'
    // colours meet the unselected cells.
    const QRect outline = outlineRect(m_grid->selection());
    if (m_grid->selection().cellCount() > 1 && !outline.isEmpty()) {
        painter.setPen(pen);
        painter.drawRect(QRectF(outline).adjusted(1, 1, -1, -1));
    }
    // The current cell, the one the keys write into, framed in black: it is always selected,
    // so it lies on a light heading colour whatever the palette.
    const QModelIndex current =
        m_table->indexOfCell(m_grid->currentRow(), m_grid->currentColumn());
    if (current.isValid()) {
        pen.setColor(Qt::black);
        painter.setPen(pen);
        painter.drawRect(QRectF(visualRect(current)).adjusted(2, 2, -2, -2));
    }
}

void PatternGridView::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_corner) {
        m_corner->setGeometry(verticalHeader()->x(), horizontalHeader()->y(),
                              verticalHeader()->width(), horizontalHeader()->height());
        m_corner->raise();
    }
}

bool PatternGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && isEnabled() &&
        (watched == m_corner || watched == horizontalHeader()->viewport() ||
         watched == verticalHeader()->viewport()) &&
        headingEvent(watched, event)) {
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool PatternGridView::headingEvent(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
        m_draggingHeading = false;
        // A click on a heading is a click on the grid too.
        m_grid->click();
        return watched == m_corner;
    }
    if (watched == m_corner) {
        // The corner selects everything, as in a spreadsheet.
        if (type == QEvent::MouseButtonPress) {
            setFocus(Qt::MouseFocusReason);
            m_grid->selectAll();
        }
        return true;
    }
    const bool rows = watched == verticalHeader()->viewport();
    const QHeaderView* header = rows ? verticalHeader() : horizontalHeader();
    const QPoint at = mouse->position().toPoint();
    const int section = header->logicalIndexAt(rows ? at.y() : at.x());
    if (type == QEvent::MouseMove) {
        if (!m_draggingHeading || !(mouse->buttons() & Qt::LeftButton) || section < 0) {
            return false;
        }
    } else {
        setFocus(Qt::MouseFocusReason);
        if (section < 0) {
            return false;
        }
        const GridRange selection = m_grid->selection();
        const bool selected = rows ? selection.firstColumn == 1 &&
                                         selection.lastColumn == GridModel::colCount - 1 &&
                                         selection.contains(section + 1, 1)
                                   : selection.firstRow == GridModel::firstStepRow &&
                                         selection.lastRow == GridModel::lastStepRow &&
                                         selection.contains(1, section + 1);
        if (mouse->button() == Qt::RightButton && selected) {
            // The context menu that follows works on the whole selection.
            return true;
        }
        m_draggingHeading = mouse->button() == Qt::LeftButton;
    }
    const bool extend = type == QEvent::MouseMove || (mouse->modifiers() & Qt::ShiftModifier);
    if (rows) {
        m_grid->selectSteps(section + 1, extend);
    } else {
        m_grid->selectColumns(section + 1, extend);
    }
    return true;
}

std::optional<QAbstractItemView::CursorAction> PatternGridView::cursorActionOf(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return QAbstractItemView::MoveUp;
    case Qt::Key_Down:
        return QAbstractItemView::MoveDown;
    case Qt::Key_Left:
        return QAbstractItemView::MoveLeft;
    case Qt::Key_Right:
        return QAbstractItemView::MoveRight;
    case Qt::Key_PageUp:
        return QAbstractItemView::MovePageUp;
    case Qt::Key_PageDown:
        return QAbstractItemView::MovePageDown;
    case Qt::Key_Home:
        return QAbstractItemView::MoveHome;
    case Qt::Key_End:
        return QAbstractItemView::MoveEnd;
    default:
        return std::nullopt;
    }
}

} // namespace mirelo
