// The COM smart pointer: one reference per holder, none left behind.
#include <gtest/gtest.h>

#include <utility>

#include "platform/ComPtr.h"

namespace {

// Counts references like a COM object, without any platform behind it.
struct Counted {
  unsigned refs = 1;  // the creator's reference
  unsigned AddRef() { return ++refs; }
  unsigned Release() { return --refs; }
};

TEST(ComPtrTest, SharingAndCopyingTakeAReferenceEach) {
  Counted object;
  {
    ComPtr<Counted> shared(&object);
    EXPECT_EQ(object.refs, 2u);
    ComPtr<Counted> copy = shared;
    EXPECT_EQ(object.refs, 3u);
    ComPtr<Counted> assigned;
    assigned = copy;
    EXPECT_EQ(object.refs, 4u);
    EXPECT_EQ(assigned.Get(), &object);
  }
  EXPECT_EQ(object.refs, 1u);
}

TEST(ComPtrTest, MovingKeepsTheCount) {
  Counted object;
  ComPtr<Counted> first(&object);
  ComPtr<Counted> second = std::move(first);
  EXPECT_EQ(object.refs, 2u);
  EXPECT_FALSE(first);
  ComPtr<Counted> third;
  third = std::move(second);
  EXPECT_EQ(object.refs, 2u);
  third = nullptr;
  EXPECT_EQ(object.refs, 1u);
}

TEST(ComPtrTest, AttachAndDetachHandOverWithoutCounting) {
  Counted object;
  ComPtr<Counted> holder;
  holder.Attach(&object);  // takes the creator's reference
  EXPECT_EQ(object.refs, 1u);
  Counted* back = holder.Detach();
  EXPECT_EQ(back, &object);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(holder, nullptr);
}

TEST(ComPtrTest, OutParameterReleasesWhatWasHeld) {
  Counted old;
  Counted fresh;
  ComPtr<Counted> holder(&old);
  Counted** slot = holder.ReleaseAndGetAddressOf();
  EXPECT_EQ(old.refs, 1u);
  *slot = &fresh;  // as a Create function stores its new reference
  EXPECT_EQ(holder.Get(), &fresh);
  holder.Reset();
  EXPECT_EQ(fresh.refs, 0u);
}

TEST(ComPtrTest, SelfAssignmentKeepsTheObject) {
  Counted object;
  ComPtr<Counted> holder(&object);
  ComPtr<Counted>& alias = holder;
  holder = alias;
  EXPECT_EQ(object.refs, 2u);
  EXPECT_EQ(holder.Get(), &object);
}

}  // namespace
