#include "editor/patterngridview.h"

#include "common/twips.h"
#include "editor/gridmodel.h"
#include "editor/gridtablemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <array>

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

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        if (m_extent > 0) {
            (orientation() == Qt::Horizontal ? size.rheight() : size.rwidth()) = m_extent;
        }
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const QVariant background =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole)
                    : QVariant();
        if (!background.canConvert<QBrush>()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        painter->fillRect(rect, qvariant_cast<QBrush>(background));
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The backgrounds are fixed light colours, so the text stays black whatever the theme.
        painter->setPen(Qt::black);
        painter->setFont(font());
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

} // namespace

PatternGridView::PatternGridView(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("patternGrid"));
    setAccessibleName(QStringLiteral("点滅パターン"));

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid like it leaves any other control.
    setTabKeyNavigation(false);
    // Keys must arrive as key events with their characters, not as composed input.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCornerButtonEnabled(false);

    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* header = new HeadingView(orientation, this);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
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
    connect(grid, &GridModel::currentCellChanged, this, [this] {
        if (!m_grid->isHidden()) {
            followCurrentCell(Scrolling::IntoSight);
        }
    });
    // A bulk operation (a fill, a read, an undo) ends on a cell the user did not go to: the
    // marker follows it, the view stays where the user was.
    connect(grid, &GridModel::shown, this, [this] { followCurrentCell(Scrolling::None); });
    connect(grid, &GridModel::cellTextChanged, this, [this](int row, int col) {
        if (row == 0 && col == 0) {
            m_corner->setText(m_grid->cellText(0, 0));
        }
    });
    connect(this, &QAbstractItemView::clicked, grid, &GridModel::click);

    layOutFromHeadings();
    followCurrentCell(Scrolling::None);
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
    updateGeometry();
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

void PatternGridView::followCurrentCell(Scrolling scrolling)
{
    if (!m_table) {
        return;
    }
    const QModelIndex cell = m_table->indexOfCell(m_grid->currentRow(), m_grid->currentColumn());
    m_following = true;
    // The view scrolls to a new current index by itself; only a move of the user's may.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(autoScrolling && scrolling == Scrolling::IntoSight);
    if (!cell.isValid()) {
        selectionModel()->clear();
    } else if (cell != currentIndex()) {
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    }
    setAutoScroll(autoScrolling);
    m_following = false;
    // scrollTo also repaints the cell: only when it is not fully in sight already.
    if (scrolling == Scrolling::IntoSight && cell.isValid() &&
        !viewport()->rect().contains(visualRect(cell))) {
        scrollTo(cell);
    }
}

void PatternGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_grid && !m_following && current.isValid()) {
        m_grid->setCurrentCell(GridTableModel::gridRow(current), GridTableModel::gridCol(current));
    }
}

void PatternGridView::keyPressEvent(QKeyEvent* event)
{
    if (!m_grid ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Shortcuts (copy, access keys) are the view's and the window's.
        QTableView::keyPressEvent(event);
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
        // Navigation keys: the view moves its current cell, which moves the model's.
        QTableView::keyPressEvent(event);
        return;
    }
    // Every character key is the grid's, also those its rules ignore: none of them may start
    // the view's own keyboard search.
    m_grid->keyPress(code);
    event->accept();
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
    // A click on a heading is a click on the grid too.
    if (m_grid && event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        (watched == m_corner || watched == horizontalHeader()->viewport() ||
         watched == verticalHeader()->viewport())) {
        m_grid->click();
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace mirelo
