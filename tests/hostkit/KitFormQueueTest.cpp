// The queue a kit form keeps for "collectEvents": whole for a movie that collects, bounded for one
// that gets every string pushed and may never collect.
#include "hostkit/KitForm.h"

#include <gtest/gtest.h>
#include <tuple>
#include <type_traits>

namespace {

template <typename T> T Nothing()
{
    if constexpr (!std::is_void_v<T>) {
        return T{};
    }
}

class CQueueForm : public CKitForm
{
public:
    void StopPlayback() override {}
    void EndRun() override {}

#define KIV_FORM_SLOT(flavour, result, name, params, args)                                         \
    KIV_FORM_SLOT_IN(                                                                              \
        flavour, result name params override {                                                     \
            static_cast<void>(std::forward_as_tuple args);                                         \
            return Nothing<result>();                                                              \
        })
#include "commandshandler/FormSlots.def"
};

std::wstring Call(std::size_t i)
{
    return L"onAppTimer1!}}v{}!" + std::to_wstring(i);
}

TEST(KitFormQueue, AFormWhoseMovieIsPushedKeepsOnlyTheNewestUntilItsMovieCollects)
{
    constexpr std::size_t kLimit = CKitForm::kPushedQueueLimit;
    const struct
    {
        bool bPushed;
        std::size_t expected;
    } kCases[] = {{true, kLimit}, {false, 10 * kLimit}};
    for (const auto& test : kCases) {
        CQueueForm form;
        form.SetPushedDelivery(test.bPushed);
        for (std::size_t i = 0; i < 10 * kLimit; ++i) {
            form.QueueCall(Call(i));
        }
        const std::vector<std::wstring> vCalls = form.TakeQueuedCalls();
        ASSERT_EQ(vCalls.size(), test.expected) << test.bPushed;
        // Oldest first, and what is dropped is the oldest.
        for (std::size_t i = 0; i < vCalls.size(); ++i) {
            EXPECT_EQ(vCalls[i], Call(10 * kLimit - test.expected + i));
        }
        EXPECT_TRUE(form.TakeQueuedCalls().empty());
    }
}

// Once the movie has collected, it is a collecting movie: nothing it would collect is dropped.
TEST(KitFormQueue, AMovieThatCollectsLosesNothingAfterItsFirstCollect)
{
    CQueueForm form;
    form.SetPushedDelivery(true);
    form.QueueCall(L"first");
    EXPECT_EQ(form.TakeQueuedCalls(), std::vector<std::wstring>{L"first"});
    for (std::size_t i = 0; i < 3 * CKitForm::kPushedQueueLimit; ++i) {
        form.QueueCall(Call(i));
    }
    EXPECT_EQ(form.TakeQueuedCalls().size(), 3 * CKitForm::kPushedQueueLimit);
}

} // namespace
