// The three-way merge with records in memory: base, ours and theirs in,
// the merged records, what happened to each and the questions out. A
// record is written as text: "Rent" is a task due on the 5th with no
// description, "Rent@9" one due on the 9th, "Rent=paid" one described
// "paid"; "rule 1 days" is a rule, "rule 1 days #255 on" one coloured and
// with a popup. A change reads "kind(base, ours, theirs)", "-" where that
// side has no record.
#include "merge.h"
#include "taskstore.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace {

const QLatin1String RulePrefix("rule ");

Task taskOf(const QString &text)
{
    Task task;
    task.forName = QStringLiteral("Me");
    task.year = 2027;
    task.month = 1;
    task.day = 5;
    task.hour = 9;
    QString rest = text;
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        task.description = rest.mid(equals + 1);
        rest.truncate(equals);
    }
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        task.day = rest.mid(at + 1).toShort();
        rest.truncate(at);
    }
    task.title = rest;
    return task;
}

AlertRule ruleOf(const QString &text)
{
    const QStringList words = text.mid(RulePrefix.size()).split(QLatin1Char(' '));
    AlertRule rule;
    rule.value = words.value(0).toShort();
    rule.unit = words.value(1);
    for (const QString &word : words.mid(2)) {
        if (word.startsWith(QLatin1Char('#')))
            rule.color = word.mid(1).toInt();
        else if (word == QLatin1String("on"))
            rule.popup = -1;
    }
    return rule;
}

QString textOf(const Task &task)
{
    QString text = task.title;
    if (task.day != 5)
        text += QLatin1Char('@') + QString::number(task.day);
    if (!task.description.isEmpty())
        text += QLatin1Char('=') + task.description;
    return text;
}

QString textOf(const AlertRule &rule)
{
    QString text = RulePrefix + QString::number(rule.value) + QLatin1Char(' ') + rule.unit;
    if (rule.color != 0)
        text += QStringLiteral(" #") + QString::number(rule.color);
    if (rule.popup != 0)
        text += QStringLiteral(" on");
    return text;
}

MergeRecords recordsOf(const QStringList &texts)
{
    MergeRecords records;
    for (const QString &text : texts) {
        if (text.startsWith(RulePrefix))
            records.rules.push_back(ruleOf(text));
        else
            records.tasks.push_back(taskOf(text));
    }
    return records;
}

QStringList textsOf(const MergeRecords &records)
{
    QStringList texts;
    for (const Task &task : records.tasks)
        texts << textOf(task);
    for (const AlertRule &rule : records.rules)
        texts << textOf(rule);
    return texts;
}

QString kindOf(MergeChange::Kind kind)
{
    switch (kind) {
    case MergeChange::Kind::TakenOurs:
        return QStringLiteral("TakenOurs");
    case MergeChange::Kind::TakenTheirs:
        return QStringLiteral("TakenTheirs");
    case MergeChange::Kind::Alike:
        return QStringLiteral("Alike");
    case MergeChange::Kind::KeptBoth:
        return QStringLiteral("KeptBoth");
    case MergeChange::Kind::DroppedOurs:
        return QStringLiteral("DroppedOurs");
    case MergeChange::Kind::KeptAgainstDelete:
        return QStringLiteral("KeptAgainstDelete");
    case MergeChange::Kind::Restored:
        return QStringLiteral("Restored");
    }
    return QStringLiteral("?");
}

// The three sides a change or question points into.
struct Sides {
    MergeRecords base, ours, theirs;
};

QString recordText(const MergeRecords &side, MergeRecord record, int index)
{
    if (index < 0)
        return QStringLiteral("-");
    return record == MergeRecord::Task ? textOf(side.tasks.at(size_t(index))) : textOf(side.rules.at(size_t(index)));
}

QString triple(const Sides &sides, MergeRecord record, int base, int ours, int theirs)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(recordText(sides.base, record, base), recordText(sides.ours, record, ours),
             recordText(sides.theirs, record, theirs));
}

QStringList changesOf(const Sides &sides, const MergeResult &result)
{
    QStringList texts;
    for (const MergeChange &c : result.changes)
        texts << kindOf(c.kind) + triple(sides, c.record, c.base, c.ours, c.theirs);
    return texts;
}

QStringList questionsOf(const Sides &sides, const MergeResult &result)
{
    QStringList texts;
    for (const MergeQuestion &q : result.questions)
        texts << triple(sides, q.record, q.base, q.ours, q.theirs);
    return texts;
}

Sides sidesOf(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    return {recordsOf(base), recordsOf(ours), recordsOf(theirs)};
}

} // namespace

class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void answers_data();
    void answers();
    void editsPairWhatLooksUnlike();
    void restore_data();
    void restore();
    void sameRecordsCountsCopies_data();
    void sameRecordsCountsCopies();
    void recordsOfAStoreKeepItsOrder();
};

void TestMerge::merge_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("questions");

    using L = QStringList;
    QTest::newRow("no changes at all") << L{"Rent", "Tax"} << L{"Rent", "Tax"} << L{"Rent", "Tax"}
                                       << L{"Rent", "Tax"} << L{} << L{};
    QTest::newRow("nothing anywhere") << L{} << L{} << L{} << L{} << L{} << L{};
    QTest::newRow("changed here only") << L{"Rent", "Tax"} << L{"Rent=paid", "Tax"} << L{"Rent", "Tax"}
                                       << L{"Rent=paid", "Tax"} << L{"TakenOurs(Rent, Rent=paid, Rent)"} << L{};
    QTest::newRow("changed there only") << L{"Rent", "Tax"} << L{"Rent", "Tax"} << L{"Rent", "Tax@9"}
                                        << L{"Rent", "Tax@9"} << L{"TakenTheirs(Tax, Tax, Tax@9)"} << L{};
    QTest::newRow("changed in another record on each side")
        << L{"Rent", "Tax"} << L{"Rent=paid", "Tax"} << L{"Rent", "Tax@9"} << L{"Rent=paid", "Tax@9"}
        << L{"TakenOurs(Rent, Rent=paid, Rent)", "TakenTheirs(Tax, Tax, Tax@9)"} << L{};
    QTest::newRow("changed alike on both sides") << L{"Rent"} << L{"Rent=paid"} << L{"Rent=paid"} << L{"Rent=paid"}
                                                 << L{"Alike(Rent, Rent=paid, Rent=paid)"} << L{};
    QTest::newRow("changed differently on both sides keeps both, theirs first")
        << L{"Rent", "Tax"} << L{"Rent=paid", "Tax"} << L{"Rent=late", "Tax"} << L{"Rent=late", "Tax", "Rent=paid"}
        << L{"KeptBoth(Rent, Rent=paid, Rent=late)"} << L{"(Rent, Rent=paid, Rent=late)"};
    QTest::newRow("title changed here, due there: one task changed on both")
        << L{"Rent"} << L{"Lease"} << L{"Rent@9"} << L{"Rent@9", "Lease"} << L{"KeptBoth(Rent, Lease, Rent@9)"}
        << L{"(Rent, Lease, Rent@9)"};
    QTest::newRow("deleted here, changed there keeps the change")
        << L{"Rent", "Tax"} << L{"Tax"} << L{"Rent=late", "Tax"} << L{"Rent=late", "Tax"}
        << L{"KeptAgainstDelete(Rent, -, Rent=late)"} << L{};
    QTest::newRow("changed here, deleted there keeps the change after theirs")
        << L{"Rent", "Tax"} << L{"Rent=paid", "Tax"} << L{"Tax"} << L{"Tax", "Rent=paid"}
        << L{"KeptAgainstDelete(Rent, Rent=paid, -)"} << L{};
    QTest::newRow("deleted here only") << L{"Rent", "Tax"} << L{"Tax"} << L{"Rent", "Tax"} << L{"Tax"}
                                       << L{"TakenOurs(Rent, -, Rent)"} << L{};
    QTest::newRow("deleted there only") << L{"Rent", "Tax"} << L{"Rent", "Tax"} << L{"Tax"} << L{"Tax"}
                                        << L{"TakenTheirs(Rent, Rent, -)"} << L{};
    QTest::newRow("deleted on both sides") << L{"Rent", "Tax"} << L{"Tax"} << L{"Tax"} << L{"Tax"}
                                           << L{"Alike(Rent, -, -)"} << L{};
    QTest::newRow("everything deleted on both sides") << L{"Rent", "rule 1 days"} << L{} << L{} << L{}
                                                      << L{"Alike(Rent, -, -)", "Alike(rule 1 days, -, -)"} << L{};
    QTest::newRow("added here only") << L{"Rent"} << L{"Rent", "Gym"} << L{"Rent"} << L{"Rent", "Gym"}
                                     << L{"TakenOurs(-, Gym, -)"} << L{};
    QTest::newRow("added there only") << L{"Rent"} << L{"Rent"} << L{"Gym", "Rent"} << L{"Gym", "Rent"}
                                      << L{"TakenTheirs(-, -, Gym)"} << L{};
    QTest::newRow("added on both sides alike is added once")
        << L{"Rent"} << L{"Rent", "Gym"} << L{"Gym", "Rent"} << L{"Gym", "Rent"} << L{"Alike(-, Gym, Gym)"} << L{};
    QTest::newRow("added differently on both sides, ours after theirs")
        << L{"Rent"} << L{"Rent", "Gym@9"} << L{"Rent", "Vet@12=cat"} << L{"Rent", "Vet@12=cat", "Gym@9"}
        << L{"TakenOurs(-, Gym@9, -)", "TakenTheirs(-, -, Vet@12=cat)"} << L{};
    QTest::newRow("added to an empty base on both sides") << L{} << L{"Rent", "Gym"} << L{"Gym"} << L{"Gym", "Rent"}
                                                          << L{"TakenOurs(-, Rent, -)", "Alike(-, Gym, Gym)"} << L{};
    QTest::newRow("a stranger is no record's new version")
        << L{"Rent"} << L{"Vet@12=cat"} << L{"Rent=late"} << L{"Rent=late", "Vet@12=cat"}
        << L{"KeptAgainstDelete(Rent, -, Rent=late)", "TakenOurs(-, Vet@12=cat, -)"} << L{};
    QTest::newRow("the likest record is the new version")
        << L{"Rent@9=due", "Rent"} << L{"Rent@9=paid", "Rent"} << L{"Rent@9=late", "Rent"}
        << L{"Rent@9=late", "Rent", "Rent@9=paid"} << L{"KeptBoth(Rent@9=due, Rent@9=paid, Rent@9=late)"}
        << L{"(Rent@9=due, Rent@9=paid, Rent@9=late)"};
    QTest::newRow("copies: one deleted on each side is the same one")
        << L{"Rent", "Rent", "Tax"} << L{"Rent", "Tax"} << L{"Rent", "Tax"} << L{"Rent", "Tax"}
        << L{"Alike(Rent, -, -)"} << L{};
    QTest::newRow("copies: both deleted here, one there") << L{"Rent", "Rent"} << L{} << L{"Rent"} << L{}
                                                          << L{"TakenOurs(Rent, -, Rent)", "Alike(Rent, -, -)"} << L{};
    QTest::newRow("copies: a copy added here stays two")
        << L{"Rent"} << L{"Rent", "Rent"} << L{"Rent"} << L{"Rent", "Rent"} << L{"TakenOurs(-, Rent, -)"} << L{};
    QTest::newRow("copies: one changed on each side is the same one")
        << L{"Rent", "Rent"} << L{"Rent=paid"} << L{"Rent", "Rent=late"} << L{"Rent=late", "Rent=paid"}
        << L{"KeptBoth(Rent, Rent=paid, Rent=late)", "TakenOurs(Rent, -, Rent)"} << L{"(Rent, Rent=paid, Rent=late)"};
    QTest::newRow("copies: a copy added is no other record's new version")
        << L{"Rent", "Rent@9"} << L{"Rent", "Rent"} << L{"Rent", "Rent@9=late"} << L{"Rent", "Rent@9=late", "Rent"}
        << L{"KeptAgainstDelete(Rent@9, -, Rent@9=late)", "TakenOurs(-, Rent, -)"} << L{};
    QTest::newRow("rule changed here only") << L{"rule 1 days"} << L{"rule 1 days #255"} << L{"rule 1 days"}
                                            << L{"rule 1 days #255"}
                                            << L{"TakenOurs(rule 1 days, rule 1 days #255, rule 1 days)"} << L{};
    QTest::newRow("rule changed differently on both sides")
        << L{"rule 1 days"} << L{"rule 1 days #255"} << L{"rule 1 days on"} << L{"rule 1 days on", "rule 1 days #255"}
        << L{"KeptBoth(rule 1 days, rule 1 days #255, rule 1 days on)"}
        << L{"(rule 1 days, rule 1 days #255, rule 1 days on)"};
    QTest::newRow("rule deleted here, changed there")
        << L{"rule 1 days", "rule 2 hours"} << L{"rule 2 hours"} << L{"rule 1 days on", "rule 2 hours"}
        << L{"rule 1 days on", "rule 2 hours"} << L{"KeptAgainstDelete(rule 1 days, -, rule 1 days on)"} << L{};
    QTest::newRow("questions: tasks first, then rules, in the base's order")
        << L{"Rent", "Tax", "rule 1 days"} << L{"rule 1 days #255", "Tax=paid", "Rent=paid"}
        << L{"Rent=late", "Tax=late", "rule 1 days on"}
        << L{"Rent=late", "Tax=late", "Rent=paid", "Tax=paid", "rule 1 days on", "rule 1 days #255"}
        << L{"KeptBoth(Rent, Rent=paid, Rent=late)", "KeptBoth(Tax, Tax=paid, Tax=late)",
             "KeptBoth(rule 1 days, rule 1 days #255, rule 1 days on)"}
        << L{"(Rent, Rent=paid, Rent=late)", "(Tax, Tax=paid, Tax=late)",
             "(rule 1 days, rule 1 days #255, rule 1 days on)"};
}

void TestMerge::merge()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, ours);
    QFETCH(QStringList, theirs);
    const Sides sides = sidesOf(base, ours, theirs);
    const MergeResult result = mergeRecords(sides.base, sides.ours, sides.theirs);
    QTEST(textsOf(result.merged), "merged");
    QTEST(changesOf(sides, result), "changes");
    QTEST(questionsOf(sides, result), "questions");
}

void TestMerge::answers_data()
{
    QTest::addColumn<QList<int>>("dropOurs"); // the questions answered DropOurs
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<QStringList>("changes");

    using L = QStringList;
    QTest::newRow("no answers keep both")
        << QList<int>{} << L{"Rent=late", "Tax=late", "Rent=paid", "Tax=paid", "rule 1 days on", "rule 1 days #255"}
        << L{"KeptBoth", "KeptBoth", "KeptBoth"};
    QTest::newRow("dropping ours of one task keeps the other")
        << QList<int>{1} << L{"Rent=late", "Tax=late", "Rent=paid", "rule 1 days on", "rule 1 days #255"}
        << L{"KeptBoth", "DroppedOurs", "KeptBoth"};
    QTest::newRow("dropping ours of the rule") << QList<int>{2}
                                               << L{"Rent=late", "Tax=late", "Rent=paid", "Tax=paid", "rule 1 days on"}
                                               << L{"KeptBoth", "KeptBoth", "DroppedOurs"};
    QTest::newRow("dropping ours everywhere leaves theirs")
        << QList<int>{0, 1, 2} << L{"Rent=late", "Tax=late", "rule 1 days on"}
        << L{"DroppedOurs", "DroppedOurs", "DroppedOurs"};
}

void TestMerge::answers()
{
    QFETCH(QList<int>, dropOurs);
    const Sides sides = sidesOf({"Rent", "Tax", "rule 1 days"}, {"Rent=paid", "Tax=paid", "rule 1 days #255"},
                                {"Rent=late", "Tax=late", "rule 1 days on"});
    const QStringList asked{"(Rent, Rent=paid, Rent=late)", "(Tax, Tax=paid, Tax=late)",
                            "(rule 1 days, rule 1 days #255, rule 1 days on)"};
    MergeOptions options;
    for (int i = 0; i < asked.size(); ++i)
        options.answers.push_back(dropOurs.contains(i) ? MergeAnswer::DropOurs : MergeAnswer::KeepBoth);
    const MergeResult result = mergeRecords(sides.base, sides.ours, sides.theirs, options);
    QTEST(textsOf(result.merged), "merged");
    QStringList kinds;
    for (const MergeChange &change : result.changes)
        kinds << kindOf(change.kind);
    QTEST(kinds, "changes");
    // What is asked does not depend on the answers.
    QCOMPARE(questionsOf(sides, result), asked);
}

void TestMerge::editsPairWhatLooksUnlike()
{
    // Without being told, the vet is a new task and the rent one deleted.
    const Sides sides = sidesOf({"Rent"}, {"Vet@12=cat"}, {"Rent=late"});
    MergeOptions options;
    options.edits.emplace_back(taskOf(QStringLiteral("Rent")), taskOf(QStringLiteral("Vet@12=cat")));
    const MergeResult result = mergeRecords(sides.base, sides.ours, sides.theirs, options);
    QCOMPARE(textsOf(result.merged), (QStringList{"Rent=late", "Vet@12=cat"}));
    QCOMPARE(changesOf(sides, result), QStringList{"KeptBoth(Rent, Vet@12=cat, Rent=late)"});
    QCOMPARE(questionsOf(sides, result), QStringList{"(Rent, Vet@12=cat, Rent=late)"});
}

void TestMerge::restore_data()
{
    QTest::addColumn<bool>("restoreTasks");
    QTest::addColumn<bool>("restoreRules");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<QStringList>("changes");

    using L = QStringList;
    QTest::newRow("what theirs lost stays lost")
        << false << false << L{"Tax", "Gym=paid"}
        << L{"TakenTheirs(Rent, Rent, -)", "KeptAgainstDelete(Gym, Gym=paid, -)", "TakenTheirs(rule 1 days, rule 1 days, -)"};
    QTest::newRow("tasks come back, rules not")
        << true << false << L{"Tax", "Rent", "Gym=paid"}
        << L{"Restored(Rent, Rent, -)", "KeptAgainstDelete(Gym, Gym=paid, -)", "TakenTheirs(rule 1 days, rule 1 days, -)"};
    QTest::newRow("rules come back, tasks not")
        << false << true << L{"Tax", "Gym=paid", "rule 1 days"}
        << L{"TakenTheirs(Rent, Rent, -)", "KeptAgainstDelete(Gym, Gym=paid, -)", "Restored(rule 1 days, rule 1 days, -)"};
}

void TestMerge::restore()
{
    QFETCH(bool, restoreTasks);
    QFETCH(bool, restoreRules);
    // Theirs lost a task, one that ours changed, and the rule.
    const Sides sides = sidesOf({"Rent", "Gym", "Tax", "rule 1 days"}, {"Rent", "Gym=paid", "Tax", "rule 1 days"},
                                {"Tax"});
    MergeOptions options;
    options.restoreTasks = restoreTasks;
    options.restoreRules = restoreRules;
    const MergeResult result = mergeRecords(sides.base, sides.ours, sides.theirs, options);
    QTEST(textsOf(result.merged), "merged");
    QTEST(changesOf(sides, result), "changes");
    QVERIFY(result.questions.empty());
}

void TestMerge::sameRecordsCountsCopies_data()
{
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<bool>("same");

    using L = QStringList;
    QTest::newRow("nothing and nothing") << L{} << L{} << true;
    QTest::newRow("the same in another order") << L{"Rent", "Tax", "rule 1 days", "rule 2 hours"}
                                               << L{"Tax", "Rent", "rule 2 hours", "rule 1 days"} << true;
    QTest::newRow("one task changed") << L{"Rent", "Tax"} << L{"Rent", "Tax=paid"} << false;
    QTest::newRow("one rule changed") << L{"Rent", "rule 1 days"} << L{"Rent", "rule 1 days on"} << false;
    QTest::newRow("copies are counted") << L{"Rent", "Rent", "Tax"} << L{"Rent", "Tax", "Tax"} << false;
    QTest::newRow("a copy more") << L{"Rent"} << L{"Rent", "Rent"} << false;
    QTest::newRow("a task for a rule") << L{"Rent"} << L{"rule 1 days"} << false;
}

void TestMerge::sameRecordsCountsCopies()
{
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QTEST(sameRecords(recordsOf(a), recordsOf(b)), "same");
    QTEST(sameRecords(recordsOf(b), recordsOf(a)), "same");
}

void TestMerge::recordsOfAStoreKeepItsOrder()
{
    TaskStore store;
    store.tasks[0] = taskOf(QStringLiteral("Tax"));
    store.tasks[1] = taskOf(QStringLiteral("Rent"));
    store.tasks[2] = taskOf(QStringLiteral("Left over"));
    store.rules[0] = ruleOf(QStringLiteral("rule 1 days"));
    store.rules[1] = ruleOf(QStringLiteral("rule 9 weeks"));
    store.taskCount = 2;
    store.ruleCount = 1;
    QCOMPARE(textsOf(recordsOf(store)), (QStringList{"Tax", "Rent", "rule 1 days"}));
}

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
