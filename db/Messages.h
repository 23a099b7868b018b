#pragma once

// Changes of the message table 暗示: the steps of one message and whole
// messages. Each change is one transaction: it happens whole or not at all.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vlq {

class Database;

// Most steps a message holds: 順番 has four digits.
inline constexpr int kMaxSteps = 10000;

// The four-digit 順番 of n: the last four characters of "0000" and n.
QString orderText(long long n);

// One step of a message, its texts as stored.
struct StepRow
{
    QString order; // 順番
    QString part;  // ﾒｯｾｰｼﾞ: the component message's title
    QString time;  // 時間
};

// The steps of a message in their order, as the step grid shows them: 順番,
// ﾒｯｾｰｼﾞ, 時間. A long message is handed over as read, without a row of its own
// made for each step.
QList<QStringList> stepTexts(Database &db, const QString &group);

// The step of that 順番 (nullopt when there is none). Its texts are as stored.
std::optional<StepRow> stepAt(Database &db, const QString &group, const QString &order);

// A message of the list: its reading (the least of its steps') and its name, as stored.
struct MessageListRow
{
    QString reading;
    QString name;
};

// Each message once, in the Japanese order of the reading, then of the name.
QList<MessageListRow> messageList(Database &db);

// The reading of the message's first row found (nullopt when it has no step).
std::optional<QString> messageReading(Database &db, const QString &group);

// Whether the message has a step.
bool messageExists(Database &db, const QString &group);

// Inserts a step after the step `after` (or after the last one, when `after`
// lies beyond it); the later steps move down by one. Returns the new step's 順番.
QString insertStep(Database &db, const QString &group, const QString &reading, const QString &after,
                   const QString &part, const QString &time);

// Deletes a step; the later steps move up by one. False when there was no such step.
bool deleteStep(Database &db, const QString &group, const QString &order);

void setStepTime(Database &db, const QString &group, const QString &order, const QString &time);

// Copies every step of `from` into a new message. Returns the number of steps copied.
int copyMessage(Database &db, const QString &from, const QString &reading, const QString &name);

void deleteMessage(Database &db, const QString &name);

long long stepCount(Database &db, const QString &group);

// The messages of the table (each name once, whatever its steps).
long long messageCount(Database &db);

// Whether the table holds a message at all (reads one row).
bool hasAnyMessage(Database &db);

} // namespace vlq
