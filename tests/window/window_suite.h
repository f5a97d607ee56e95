#pragma once
// A suite of window tests in which each test owns one program run, planned by PlanFor from the test's
// name; the runs of all selected tests start together before the first test, so the whole suite takes
// about as long as its longest run.
//   std::optional<RunPlan> PlanFor(const std::string& test);
//   class MyWindowTest : public WindowRunSuite<&PlanFor> {};
//   TEST_F(MyWindowTest, Something) { FINISH_RUN_OR_SKIP(run); auto shot = Load(*run, "a.png"); ... }
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "window_harness.h"

template <std::optional<RunPlan> (*PlanFor)(const std::string& test)>
class WindowRunSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; suite && i < suite->total_test_count(); ++i) {
            const ::testing::TestInfo* info = suite->GetTestInfo(i);
            if (!info->should_run()) continue;
            auto plan = PlanFor(info->name());
            if (!plan) continue;
            auto run = std::make_unique<WindowRun>(*plan);
            std::string why;
            if (!run->Start(&why)) skips()[info->name()] = why;
            runs()[info->name()] = std::move(run);
        }
    }
    static void TearDownTestSuite() { runs().clear(); }

    static std::map<std::string, std::unique_ptr<WindowRun>>& runs() {
        static std::map<std::string, std::unique_ptr<WindowRun>> r;
        return r;
    }
    static std::map<std::string, std::string>& skips() {
        static std::map<std::string, std::string> s;
        return s;
    }

    // This test's run, finished; null (and the test skipped) where no X server could start.
    WindowRun* FinishedRun() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (auto it = skips().find(name); it != skips().end()) {
            skip_ = it->second;
            return nullptr;
        }
        auto it = runs().find(name);
        if (it == runs().end()) {
            ADD_FAILURE() << "no run planned for " << name;
            skip_ = "no run";
            return nullptr;
        }
        it->second->Finish();
        return it->second.get();
    }

    static std::optional<Picture> Load(const WindowRun& run, const std::string& file) {
        std::string error;
        auto p = Picture::Load(run.Shot(file), &error);
        if (!p) ADD_FAILURE() << "screenshot " << file << " missing or unreadable: " << error;
        return p;
    }

    std::string skip_;
};

#define FINISH_RUN_OR_SKIP(run)                                                          \
    WindowRun* run = FinishedRun();                                                      \
    if (!run) {                                                                          \
        GTEST_SKIP() << "window test skipped: " << skip_;                                \
    }                                                                                    \
    ASSERT_FALSE(run->timedOut()) << run->Describe();                                    \
    EXPECT_EQ(run->exitCode(), 0) << "the program did not end cleanly\n" << run->Describe()
