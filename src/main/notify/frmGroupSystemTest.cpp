// The system amplifier test: which amplifiers of the plant (or of the group
// shown in the plant view) answer and are ready, as rows of the technical
// report window and as test.ini. It reads what the poll keeps; it sends nothing.
#include "window/frmGroup.h"

#include "monitoring/EventLog.h"
#include "GroupAdministrator.h"
#include "frmReport.h"
#include "ocxTeranox.h"

#include <Clock.h>
#include <OpenWindows.h>
#include <ProgramFolder.h>
#include <Ui.h>

#include <QFile>
#include <QTreeWidget>

#include <exception>

namespace {

struct Outcome
{
    const char *text;
    QColor colour;
};
const Outcome kOk{"Ok", QColor(0, 150, 0)};
const Outcome kNotReady{"Not Ready", QColor(255, 0, 0)};
const Outcome kDisconnected{"Disconnected", QColor(0, 0, 255)};

void addRow(QTreeWidget *list, qint16 id, const Outcome &outcome)
{
    auto *row = new QTreeWidgetItem(list, {QStringLiteral("Amplifier ") + QString::number(id),
                                           QLatin1String(outcome.text)});
    row->setForeground(0, outcome.colour);
    row->setForeground(1, outcome.colour);
}

} // namespace

void frmGroup::RunSystemTest(bool group)
{
    try {
        IdArray ids;
        if (group) {
            GroupAdministrator1->SubGroupSelected(ids);
            // Without a group in the plant view there is nothing to test, and
            // the last test's result stays as it is.
            if (ids.size() <= 1) {
                platform::Ui::msgBox(QStringLiteral("Select a group with amplifiers in the plant view first."),
                                     platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
                                     QStringLiteral("Group test"));
                return;
            }
        } else {
            qint16 fine = 0;
            GroupAdministrator1->GetGroupElement(1, ids, fine);
        }

        const QString resultFile =
            platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("test.ini"));
        QFile::remove(resultFile);
        clsIni result(platform::programFilePath(QStringLiteral("test.ini")));
        const QString date = EventDateText(platform::currentDateTime());
        // The outcomes are written together once every amplifier is looked
        // at: one save.
        QList<std::pair<QString, QString>> outcomes;
        bool written = true;
        {
            platform::BusyCursor busy;

            frmReport *report = nullptr;
            for (QWidget *w : platform::OpenWindows::list())
                if (auto *open = qobject_cast<frmReport *>(w))
                    report = open;
            if (!report)
                report = new frmReport(this);

            for (qsizetype i = 1; i < ids.size(); ++i) {
                const qint16 id = ids.at(i);
                const QString section = QStringLiteral("Id: ") + QString::number(id);
                const Outcome &outcome =
                    !ocxTeranox1->IsConnected(id) ? kDisconnected : ocxTeranox1->IsReady(id) ? kOk : kNotReady;
                outcomes.append({section, QLatin1String(outcome.text)});
                addRow(report->ListView1, id, outcome);
            }
            clsIni::Batch batch(result);
            result.SetKey(QStringLiteral("Test"), QStringLiteral("Date"), date);
            for (const auto &[section, text] : outcomes)
                result.SetKey(section, QStringLiteral("Amplifier "), text);
            written = batch.commit();
            report->setDeviceId(QList<qint16>(ids.cbegin(), ids.cend()));
            CloseModalForm();
            // A window still open from an earlier test shows no new show event;
            // its readiness is judged again on the settings as they are now.
            const bool wasVisible = report->isVisible();
            report->show();
            if (wasVisible)
                report->Form_Activate();
            report->raise();
            report->activateWindow();
        }
        if (!written)
            logError("RunSystemTest", QStringLiteral("test.ini could not be written: ") + result.errorString());
    } catch (const std::exception &e) {
        logError("RunSystemTest", QString::fromLocal8Bit(e.what()));
    }
}
