#pragma once

#include "commandline.h"
#include "interruption.h"
#include "kitbatchwriter.h"

#include <QObject>

namespace mirelo::cli {

class Output;

// `write FILE --port all --watch`: every kit there at the start, and every kit plugged in later,
// gets the pattern and a read-back (the core's KitBatchWriter, writing each kit as it is found),
// with a line (or a JSON object) for each kit as it ends, until Ctrl+C. Then, once the kits
// being written have ended, a summary; the exit status is success when no kit failed.
class KitWatch : public QObject
{
    Q_OBJECT
public:
    KitWatch(const Request& request, Output& out, QObject* parent = nullptr);

    // Reads the file (a failure ends the run with the file status at once) and starts
    // watching; finished() follows from the event loop after an interruption.
    void start();
    // What Ctrl+C does: no more kits are looked for, and the run ends once the kits being
    // written have ended.
    void stop();

    KitBatchWriter& writer() { return m_writer; }

signals:
    void finished(int status);

private:
    void kitFinished(const KitWriteAttempt& attempt);
    void finishIfIdle();

    Request m_request;
    Output& m_out;
    KitBatchWriter m_writer;
    Interruption m_interruption;
    int m_done = 0;
    int m_failed = 0;
    bool m_stopping = false;
    bool m_finished = false;
};

// "COM3 /dev/ttyUSB2 KIT-FW v2.03": the COM number when one stands for the device, the device,
// and the kit's firmware text.
QString watchedKitLabel(const KitWriteAttempt& attempt);
// Why a kit's write failed, for a shell user: "unplugged during the write", "verification
// failed: step 11, LED 1: ...".
QString writeFailureText(const KitWriteFailure& failure);

} // namespace mirelo::cli
