#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "station/SqlRecordStore.h"
#include "station/SqliteConnection.h"
#include "tests/station/StoreEngines.h"

namespace nembra::station {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

BoardRow Row(const std::string& job, const std::string& pod, int result,
             const std::string& time = "2026-12-07T10:00:00Z") {
    BoardRow row;
    row.time = time;
    row.host = "bench-2";
    row.tool = "nembra-cli 1.5";
    row.command = "write";
    row.device = "f2812";
    row.file = "/jobs/app.out";
    row.fileSha256 = std::string(64, 'a');
    row.wordsCrc32 = "1234ABCD";
    row.eraseMask = "0011";
    row.podSerial = pod;
    row.firmwareVersion = 15;
    row.result = result;
    row.message = result == 0 ? "Flash Write Completed - 1.00 sec" : "Fail to write flash memory";
    row.elapsedMs = 1000;
    row.job = job;
    row.station = "bench-2";
    row.operatorName = "ana";
    row.step = result == 0 ? "" : "write";
    row.cause = result == 0 ? "" : "no-acknowledge";
    return row;
}

SerialPlan Plan(uint64_t first, uint64_t last, uint64_t step = 1) {
    SerialPlan plan;
    plan.address = 0x3F7F00;
    plan.words = 2;
    plan.first = first;
    plan.last = last;
    plan.step = step;
    return plan;
}

using RecordStoreTest = StoreTest;

TEST_P(RecordStoreTest, RowsComeBackWholeAndFilterAndCount) {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SchemaVersion(), kStoreSchemaVersion);
    BoardRow odd = Row("line 2", "FT01", 0, "2026-12-07T10:00:00Z");
    odd.message = "Fehler \xC3\xA4 'quoted' \"twice\"";
    odd.boardSerial = 1000;
    odd.file.reset();
    odd.firmwareVersion.reset();
    ASSERT_TRUE(store->Record(odd).ok());
    ASSERT_TRUE(store->Record(Row("line 2", "FT02", 1, "2026-12-07T11:00:00Z")).ok());
    ASSERT_TRUE(store->Record(Row("line 3", "FT01", 0, "2026-12-07T12:00:00Z")).ok());

    std::vector<BoardRow> rows;
    ASSERT_TRUE(store->List({}, rows).ok());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(RowToJson(rows[0]), RowToJson(odd));
    EXPECT_LT(rows[0].id, rows[1].id);

    RecordFilter byJob;
    byJob.job = "line 2";
    RecordCounts counts;
    ASSERT_TRUE(store->Count(byJob, counts).ok());
    EXPECT_EQ(counts.passed, 1u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.total, 2u);

    RecordFilter byPod;
    byPod.podSerial = "FT01";
    byPod.from = "2026-12-07T11:30:00Z";
    ASSERT_TRUE(store->List(byPod, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].job, "line 3");

    RecordFilter bySerial;
    bySerial.boardSerial = 1000;
    bySerial.to = "2026-12-07T10:00:00Z";
    ASSERT_TRUE(store->List(bySerial, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].podSerial, "FT01");
}

TEST_P(RecordStoreTest, AFailedBoardsNumberIsTheNextOneGiven) {
    auto store = Open();
    ASSERT_TRUE(store);
    const SerialPlan plan = Plan(1000, 1003);
    uint64_t a = 0, b = 0, c = 0, left = 0;
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT01", a).ok());
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT02", b).ok());
    EXPECT_EQ(a, 1000u);
    EXPECT_EQ(b, 1001u);

    BoardRow failed = Row("job", "FT01", 1);
    failed.boardSerial = a;
    ASSERT_TRUE(store->Record(failed).ok());
    ASSERT_TRUE(store->SerialsLeft("job", plan, left).ok());
    EXPECT_EQ(left, 3u);  // 1000 back, 1002, 1003
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT01", c).ok());
    EXPECT_EQ(c, 1000u);

    BoardRow passed = Row("job", "FT01", 0);
    passed.boardSerial = c;
    ASSERT_TRUE(store->Record(passed).ok());
    ASSERT_TRUE(store->ReturnSerial("job", b).ok());
    // A number kept for good is not given back by a late ReturnSerial.
    ASSERT_TRUE(store->ReturnSerial("job", c).ok());
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT03", a).ok());
    EXPECT_EQ(a, 1001u);
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT03", a).ok());
    EXPECT_EQ(a, 1002u);
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT03", a).ok());
    EXPECT_EQ(a, 1003u);
    ASSERT_TRUE(store->SerialsLeft("job", plan, left).ok());
    EXPECT_EQ(left, 0u);
    const StoreStatus none = store->TakeSerial("job", plan, "FT03", a);
    EXPECT_EQ(none.code, StoreCode::Exhausted);
    EXPECT_THAT(none.message, HasSubstr("has only 0 serial number(s) left for 1 board(s); its plan ends at 1003"));

    // Each job counts on its own, along its own step.
    ASSERT_TRUE(store->TakeSerial("other", Plan(10, 30, 10), "FT01", a).ok());
    ASSERT_TRUE(store->TakeSerial("other", Plan(10, 30, 10), "FT01", b).ok());
    EXPECT_EQ(a, 10u);
    EXPECT_EQ(b, 20u);
}

// The number shown before a run is the number the run then takes.
TEST_P(RecordStoreTest, TheNextSerialIsTheOneTheNextBoardIsGiven) {
    auto store = Open();
    ASSERT_TRUE(store);
    const SerialPlan plan = Plan(1000, 1002);
    std::optional<uint64_t> next;
    ASSERT_TRUE(store->NextSerial("job", plan, next).ok());
    EXPECT_EQ(next, 1000u);  // a job no board has run yet
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT01", a).ok());
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT02", b).ok());
    ASSERT_TRUE(store->NextSerial("job", plan, next).ok());
    EXPECT_EQ(next, 1002u);
    ASSERT_TRUE(store->ReturnSerial("job", b).ok());
    ASSERT_TRUE(store->NextSerial("job", plan, next).ok());
    EXPECT_EQ(next, b);  // given back: the next one given
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT02", a).ok());
    EXPECT_EQ(a, b);
    ASSERT_TRUE(store->TakeSerial("job", plan, "FT03", a).ok());
    ASSERT_TRUE(store->NextSerial("job", plan, next).ok());
    EXPECT_EQ(next, std::nullopt);  // the plan is used up
    // A number used under an older plan is passed over, as TakeSerial passes it.
    ASSERT_TRUE(store->NextSerial("job", Plan(1001, 1010), next).ok());
    EXPECT_EQ(next, 1003u);
}

TEST_P(RecordStoreTest, AGangTakesAllItsNumbersOrNone) {
    auto store = Open();
    ASSERT_TRUE(store);
    const SerialPlan plan = Plan(1, 5);
    std::vector<uint64_t> numbers;
    ASSERT_TRUE(store->TakeSerials("job", plan, {"P1", "P2", "P3"}, numbers).ok());
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3));
    const StoreStatus short_ = store->TakeSerials("job", plan, {"P1", "P2", "P3"}, numbers);
    EXPECT_EQ(short_.code, StoreCode::Exhausted);
    EXPECT_THAT(short_.message, HasSubstr("\"job\" has only 2 serial number(s) left for 3 board(s)"));
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3));
    uint64_t left = 0;
    ASSERT_TRUE(store->SerialsLeft("job", plan, left).ok());
    EXPECT_EQ(left, 2u);

    BoardRow failed = Row("job", "P2", 1);
    failed.boardSerial = 2;
    BoardRow passed = Row("job", "P1", 0);
    passed.boardSerial = 1;
    ASSERT_TRUE(store->RecordAll({passed, failed}).ok());
    ASSERT_TRUE(store->TakeSerials("job", plan, {"P1", "P2", "P3"}, numbers).ok());
    EXPECT_THAT(numbers, ElementsAre(2, 4, 5));
}

// Children that each program boards: take a number, record the board
// (every third one fails and gives its number back). Exit 0 when every
// call succeeded.
[[noreturn]] void Station(const std::string& location, int index, int boards) {
    StoreStatus status;
    auto store = OpenRecordStore(location, status);
    if (!store) _exit(2);
    const SerialPlan plan = Plan(1, 100000);
    for (int board = 0; board < boards; ++board) {
        uint64_t number = 0;
        if (!store->TakeSerial("gang", plan, "P" + std::to_string(index), number).ok()) _exit(3);
        BoardRow row = Row("gang", "P" + std::to_string(index), board % 3 == 2 ? 1 : 0);
        row.boardSerial = number;
        if (!store->Record(row).ok()) _exit(4);
    }
    _exit(0);
}

TEST_P(RecordStoreTest, ProcessesSharingAStoreNeverGetTheSameNumber) {
    ASSERT_TRUE(Open());  // the schema exists before the stations race
    constexpr int kStations = 4;
    constexpr int kBoards = 30;
    std::vector<pid_t> children;
    for (int i = 0; i < kStations; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) Station(location, i, kBoards);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station exited with " << status;
    }
    auto store = Open();
    std::vector<BoardRow> rows;
    ASSERT_TRUE(store->List({}, rows).ok());
    EXPECT_EQ(rows.size(), size_t{kStations * kBoards});
    std::set<uint64_t> passed;
    for (const BoardRow& row : rows) {
        if (row.result != 0) continue;
        EXPECT_TRUE(passed.insert(*row.boardSerial).second) << "twice: " << *row.boardSerial;
    }
    // Numbers of failed boards went back and were given again by the next
    // take, so the passing boards hold 1..N but for the numbers that a
    // station's last board gave back after every other take: at most one a
    // station.
    ASSERT_EQ(passed.size(), size_t{kStations * 20});
    EXPECT_EQ(*passed.begin(), 1u);
    EXPECT_LE(*passed.rbegin() - passed.size(), uint64_t{kStations});
}

TEST_P(RecordStoreTest, AStoreThatCannotBeReachedSaysSo) {
    // A folder that is a file, or a socket folder where no server listens.
    const std::string bad = GetParam() == Engine::Sqlite ? dir.Write("plain", {'x'}) + "/line2.sqlite"
                                                         : "postgresql:///postgres?host=" + dir.path() + "&user=nembra";
    StoreStatus status;
    EXPECT_FALSE(OpenRecordStore(bad, status));
    EXPECT_EQ(status.code, StoreCode::Unreachable);
    EXPECT_THAT(status.message, HasSubstr("record store"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordStoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

TEST(SqliteStoreTest, TheFileAndItsJournalArePrivate) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/records/line2.sqlite";
    const mode_t old = umask(0);
    StoreStatus status;
    auto store = OpenRecordStore(path, status);
    umask(old);
    ASSERT_TRUE(store) << status.message;
    ASSERT_TRUE(store->Record(Row("job", "FT01", 0)).ok());
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

// Two stations opening a new store at the same moment both switch it to WAL;
// SQLite answers one of them "database is locked" at once, without waiting.
TEST(SqliteStoreTest, StationsOpeningANewStoreAtOnceBothGetIt) {
    testing::TempDir dir;
    for (int round = 0; round < 40; ++round) {
        const std::string path = dir.path() + "/line" + std::to_string(round) + ".sqlite";
        StoreStatus first;
        StoreStatus second;
        std::thread other([&] { OpenRecordStore(path, second); });
        OpenRecordStore(path, first);
        other.join();
        ASSERT_TRUE(first.ok()) << "round " << round << ": " << first.message;
        ASSERT_TRUE(second.ok()) << "round " << round << ": " << second.message;
    }
}

TEST(SqliteStoreTest, AnOlderStoreIsUpgradedInPlaceAndANewerOneLeftAlone) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/old.sqlite";
    {
        std::string error;
        auto db = SqliteConnection::Open(path, 1000, error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->Run("CREATE TABLE schema_version (version INTEGER NOT NULL)", {}).ok);
        ASSERT_TRUE(db->Run("INSERT INTO schema_version VALUES (1)", {}).ok);
        for (const std::string& statement : SchemaSteps(1, db->RowIdColumn())) ASSERT_TRUE(db->Run(statement, {}).ok);
        ASSERT_TRUE(db->Run("INSERT INTO serial_counters VALUES ('job', 1005)", {}).ok);
    }
    StoreStatus status;
    auto store = OpenRecordStore(path, status);
    ASSERT_TRUE(store) << status.message;
    EXPECT_EQ(store->SchemaVersion(), 3);
    uint64_t number = 0;
    ASSERT_TRUE(store->TakeSerial("job", Plan(1000, 2000), "FT01", number).ok());
    EXPECT_EQ(number, 1005u);
    store.reset();
    {
        std::string error;
        auto db = SqliteConnection::Open(path, 1000, error);
        ASSERT_TRUE(db->Run("UPDATE schema_version SET version = 9", {}).ok);
    }
    EXPECT_FALSE(OpenRecordStore(path, status));
    EXPECT_THAT(status.message, HasSubstr("has schema version 9; this Nembra knows version 3"));
}

TEST(StoreLocationTest, JobsNameTheirStoreRelativeToThemselves) {
    EXPECT_EQ(StoreLocation("line2.sqlite", "/jobs/line2.toml"), "/jobs/line2.sqlite");
    EXPECT_EQ(StoreLocation("postgresql://db.local/line", "/jobs/line2.toml"), "postgresql://db.local/line");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(StoreLocation("", "/jobs/line2.toml"), "/data/nembra/records.sqlite");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UrlForMessages("postgresql://ana:secret@db.local/line"), "postgresql://ana:***@db.local/line");
}

}  // namespace
}  // namespace nembra::station
