#pragma once

#include "common/busygate.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mirelo {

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

signals:
    // OK's check is over, its failure box closed if there was one.
    void checkFinished(bool kitFound);

public slots:
    // The close box and Esc: the dialog closes, the port untouched. Refused while the check
    // runs, which must finish first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Controls, by their names in the layout.
    QLabel* frameLabel = nullptr;
    QGroupBox* portGroup = nullptr;
    QRadioButton* com1Option = nullptr;
    QRadioButton* com2Option = nullptr;
    QRadioButton* com3Option = nullptr;
    QRadioButton* com4Option = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* infoLabel = nullptr;

    // The option button for port n (1 to 4).
    QRadioButton* option(int port) const;

    void resetForShowing();
    void setChecking(bool checking);
    void firmwareQueryFinished(const ExchangeOutcome& outcome);

    SerialLine& m_com;
    KitProtocol& m_protocol;
    BusyGate& m_gate;
    std::array<QRadioButton*, 4> m_options{};
    bool m_checking = false;
    // Held from OK until the check is over: nothing else may talk to the kit meanwhile.
    BusyGate::Hold m_hold;
};

// The details of the dialog's failure boxes, for a user who wants to know what went wrong: the
// device behind the port, each reason the port gave (as SerialLine::lastError() words it), and,
// when the user lacks the rights to the device, what to do about it.
QString openFailureDetails(const QString& device, const QStringList& reasons);

} // namespace mirelo
