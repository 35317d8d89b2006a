#pragma once

#include "busygate.h"
#include "linefailure.h"
#include "serialadapters.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mirelo {

class KitDetectionPanel;
class SerialLine;
class KitProtocol;
struct ExchangeOutcome;

// The port dialog, centred over the main window: the user picks COM1 to COM4, OK opens that port
// with the kit's line settings and asks the kit for its firmware text. It is the only place that
// configures and opens the port. One object is one showing: it loads (closing an open port) when it
// is made, and is thrown away when it closes, so every showing starts with "COM1" selected.
//
// The dialog is accepted when a kit answered; CANCEL, the close box and Esc reject it.
class PortDialog : public QDialog
{
    Q_OBJECT
public:
    PortDialog(QWidget* owner, SerialLine& com, KitProtocol& protocol, BusyGate& gate);
    ~PortDialog() override;

    // OK: the connection check. It opens the port and starts the firmware query, and ends with
    // checkFinished(): the dialog closes when a kit answered; otherwise its failure box has been
    // shown and the dialog stays for another choice.
    void checkSelectedPort();
    // CANCEL: the dialog closes; the port keeps its state.
    void cancelCheck();

    // True while OK's check runs (the firmware query waits for the kit).
    bool isChecking() const { return m_checking; }

    // "検出(&D)": every device that may be a kit is asked at once while the dialog stays usable
    // (OK waits); then the info label tells what was found and the COM number of a kit found is
    // selected. Ends with detectionFinished().
    void detectKits();
    bool isDetecting() const;

    // Where the serial adapters come from (listSerialAdapters() unless a test gives its own),
    // for the search and for what the options' tool tips say.
    void setAdapterLister(SerialAdapterLister lister);

signals:
    // OK's check is over, its failure box closed if there was one.
    void checkFinished(bool kitFound);
    // The search of "検出(&D)" is over, with `kits` kits found.
    void detectionFinished(int kits);

public slots:
    // The close box and Esc: the dialog closes, the port untouched. Refused while the check
    // runs, which must finish first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Controls, by their names in the layout.
    QLabel* m_frameLabel = nullptr;
    QGroupBox* m_portGroup = nullptr;
    QRadioButton* m_com1Option = nullptr;
    QRadioButton* m_com2Option = nullptr;
    QRadioButton* m_com3Option = nullptr;
    QRadioButton* m_com4Option = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_infoLabel = nullptr;

    // The option button for port n (1 to 4).
    QRadioButton* option(int port) const;

    void resetForShowing();
    void detectionDone(int kits, int kitPort);
    // What each option says about its device, looked at anew when anything changed (or
    // `always`). What the system knows of an adapter is asked only once the dialog has been
    // drawn: its list takes milliseconds to make, and the dialog comes up without waiting.
    void lookAtPortDevices(bool always);
    void setChecking(bool checking);
    void firmwareQueryFinished(const ExchangeOutcome& outcome);

    SerialLine& m_com;
    KitProtocol& m_protocol;
    BusyGate& m_gate;
    std::array<QRadioButton*, 4> m_options{};
    bool m_checking = false;
    // Held from OK until the check is over, or while 検出 looks for kits: nothing else may talk
    // to the kit meanwhile.
    BusyGate::Hold m_hold;
    KitDetectionPanel* m_detection = nullptr;
    // While the dialog shows, the options' devices are looked at once a second, so their tool
    // tips follow an adapter plugged in or pulled out.
    QTimer* m_lookTimer = nullptr;
    QStringList m_portTexts;
    QStringList m_deviceState;
    bool m_drawn = false;
};

// The details of the dialog's failure boxes, for a user who wants to know what went wrong: the
// device behind the port, what went wrong at each step that failed, and, when the user lacks the
// rights to the device, what to do about it.
QString openFailureDetails(const QString& device, const QList<LineFailure>& failures);

} // namespace mirelo
