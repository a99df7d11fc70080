/*
 * Checks the identity texts that WeldNodeManage fills in for a node kind, which of them go through
 * Qt translation, and that WeldManagementFactory is one shared instance handing out separate
 * holders. The main function installs a message handler that counts the factory's construction and
 * destruction lines in two globals. These counters span the whole run, so the last test can tell
 * how many factories were made. Each holder keeps a single record and refills it on every request
 * for a kind.
 */
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "weave/weldmath.h"
#include "weave/weldmathfactory.h"

using namespace weld_common_datatype::weld_node_management;

namespace {

// Atomic because Qt calls the message handler in the thread that logs, and the factory is also
// reached from sixteen threads at once.
std::atomic<int> g_factoryConstructions{0};
std::atomic<int> g_factoryDestructions{0};

// Counts the factory's construction line for the whole program, whatever
// test happens to create the instance first.
void countFactoryMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // The construction line ends in a thread id that differs between runs, so only its start is
    // compared. Messages that match neither text are dropped, since this handler replaces Qt's own
    // output.
    if (message.startsWith(QLatin1String("WeldManageFactory() --QThreadId 0x")))
        ++g_factoryConstructions;
    else if (message == QLatin1String("~WeldManageFactory()"))
        ++g_factoryDestructions;
}

struct IdentityCase
{
    WeldNodeType type;
    const char* displayName;
    const char* typeId;
    const char* basicName;
};

class NodeIdentity : public ::testing::TestWithParam<IdentityCase>
{ };

TEST_P(NodeIdentity, FillsTheRecordOfItsKindUntranslated)
{
    const IdentityCase& c = GetParam();
    WeldNodeManage holder;
    const auto record = holder.getWeldNodeInformationPtr(c.type);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->displayName, c.displayName);
    EXPECT_EQ(record->typeId, c.typeId);
    EXPECT_EQ(record->basicName, c.basicName);
    EXPECT_EQ(record->reserved, "");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, NodeIdentity,
    ::testing::Values(IdentityCase{WELD_NODE, "Weld", "WeldNode", "weld"},
        IdentityCase{WELD_PATTERNS_NODE, "Weld_pattern", "WeldPatternsNode", "WeldPatterns"},
        IdentityCase{WELD_START_NODE, "Weldstart", "WeldStartNode", "WeldStart"},
        IdentityCase{WELD_PARAM_NODE, "WeldParams", "WeldParamNode", "WeldParam"},
        IdentityCase{LINEAR_NODE, "Linear", "LinearNode", "Linear"},
        IdentityCase{CIRCULAR_NODE, "Circular", "CircularNode", "Circular"},
        IdentityCase{BIND_NODE, "BindPoint", "BindNode", "Bind"},
        IdentityCase{INITIAL_NODE, "SafePoint", "InitialNode", "Initial"},
        IdentityCase{APPROACH_NODE, "Approach", "ApproachNode", "Approach"},
        IdentityCase{EXIT_NODE, "Exit", "ExitNode", "Exit"},
        // These two records carry ids of their own, not their services' ids.
        IdentityCase{TRANSITION_NODE, "Transition", "TransitionNode", "Transition"},
        IdentityCase{SPOT_NODE, "SpotPoint", "SpotNode", "Spot"}));

// Answers every source text of the context "QObject" with a marked copy, so
// the test sees exactly which texts go through translation.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded reports itself empty, and installTranslator answers false
    // for an empty one, which would fail the assertion in SetUp.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // A null string tells Qt that this translator has no entry, so texts of other contexts
        // keep their source wording.
        if (qstrcmp(context, "QObject") != 0)
            return {};
        return QStringLiteral("«%1»").arg(QString::fromUtf8(source));
    }
};

class TranslatedIdentity : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator)); }
    // Left installed, the translator would also mark the texts that NodeIdentity expects in their
    // source form.
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

    MarkingTranslator m_translator;
};

TEST_F(TranslatedIdentity, TranslatesDisplayNamesAndOnlyTheMarkedBasicNames)
{
    WeldNodeManage holder;
    auto record = holder.getWeldNodeInformationPtr(INITIAL_NODE);
    EXPECT_EQ(record->displayName, "«SafePoint»"); // UTF-8 of the translation
    EXPECT_EQ(record->typeId, "InitialNode");
    // Unlike the two basic names below, this one stays as written although a translator is
    // installed.
    EXPECT_EQ(record->basicName, "Initial");

    record = holder.getWeldNodeInformationPtr(WELD_NODE);
    EXPECT_EQ(record->basicName, "«weld»");
    record = holder.getWeldNodeInformationPtr(WELD_PARAM_NODE);
    EXPECT_EQ(record->basicName, "«WeldParam»");
}

TEST(WeldNodeManage, HandsOutTheHeldRecordItselfAndOverwritesIt)
{
    WeldNodeManage holder;
    const auto empty = holder.getWeldNodeInformation();
    EXPECT_EQ(empty->displayName, "");
    EXPECT_EQ(empty->typeId, "");

    const auto first = holder.getWeldNodeInformationPtr(LINEAR_NODE);
    empty->reserved = "kept";
    const auto second = holder.getWeldNodeInformationPtr(EXIT_NODE);
    // Both calls and the getter answer the same object, so a caller who needs the texts of one
    // kind must copy them before asking the same holder for another.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), empty.get());
    // An earlier caller sees the later fill; the fourth text is never touched.
    EXPECT_EQ(first->typeId, "ExitNode");
    EXPECT_EQ(first->reserved, "kept");
}

TEST(WeldManagementFactory, GivesEveryNodeItsOwnHolderAndRecord)
{
    const auto factory = WeldManagementFactory::getWeldManageInstance();
    const auto a = factory->createWeldNodeManage();
    const auto b = factory->createWeldNodeManage();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a->getWeldNodeInformation().get(), b->getWeldNodeInformation().get());
    // Filling one holder must leave the record of the other empty.
    a->getWeldNodeInformationPtr(WELD_NODE);
    EXPECT_EQ(b->getWeldNodeInformation()->typeId, "");
}

TEST(WeldManagementFactory, HandsOutANewWeaveFactoryEachTime)
{
    const auto factory = WeldManagementFactory::getWeldManageInstance();
    const auto first = factory->getWeldMathFactory();
    const auto second = factory->getWeldMathFactory();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->createCrescentWeavePtr()->getWeaveType(), weld_common_datatype::welder_move::CRESCENT_WEAVE);
}

TEST(WeldManagementFactory, ConcurrentFirstCallsMakeOneInstance)
{
    constexpr int threadCount = 16;
    std::vector<WeldManagementFactory*> seen(threadCount, nullptr);
    std::vector<std::thread> threads;
    // Holds the threads back until all are started, so that their calls fall as close together as
    // possible.
    std::atomic<bool> go{false};
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed; the slots are read after the joins.
            seen[i] = WeldManagementFactory::getWeldManageInstance().get();
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();

    for (auto* instance : seen)
        EXPECT_EQ(instance, seen.front());
    EXPECT_EQ(WeldManagementFactory::getWeldManageInstance().get(), seen.front());
    // The count covers the whole program, so it must be 1 even if an earlier test made the
    // instance. A thread that built a second factory and threw it away would show in both
    // counters, though the pointers agreed.
    EXPECT_EQ(g_factoryConstructions.load(), 1);
    EXPECT_EQ(g_factoryDestructions.load(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before any factory can exist. Without this handler or the rule below, the
    // construction line would not be counted and the single-instance test would see 0.
    qInstallMessageHandler(countFactoryMessages);
    // The factory's lines are developer traces, written only when asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("weld.debug=true"));
    // Must live until the tests end: installTranslator answers false when there is no application
    // object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
