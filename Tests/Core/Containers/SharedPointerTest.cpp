/*
 * Checks the shared, weak and unique pointers, mostly through FCounted, whose destructor adds to a
 * counter owned by the test and so shows when and how often objects die. Reference counts and
 * casts come first, then dead weak pointers as set keys, then a race between readers pinning a
 * weak pointer and the owner letting go. The last test expects a shared reference made from null
 * to stop the program.
 */
#include "Core/Containers/Set.h"
#include "Core/Templates/SharedPointer.h"
#include "Core/Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	struct FCounted : TSharedFromThis<FCounted>
	{
		explicit FCounted(std::atomic<int32>& InDestroyed) : Destroyed(InDestroyed) {}
		virtual ~FCounted() { Destroyed.fetch_add(1); }
		// Held by reference, so the counter must outlive every object that reports to it.
		std::atomic<int32>& Destroyed;
		int32 Value = 1;
	};

	struct FDerived : FCounted
	{
		using FCounted::FCounted;
		// The shared-from-this base is typed on FCounted; SharedThis takes the type from its
		// argument and so yields a reference to FDerived.
		TSharedRef<FDerived> Self() { return SharedThis(this); }
	};
}

TEST(SharedPointerTest, ReferenceCountsAndConversions)
{
	std::atomic<int32> Destroyed = 0;
	{
		TSharedRef<FDerived> Derived = MakeShared<FDerived>(Destroyed);
		TSharedPtr<FCounted> Base = Derived;
		EXPECT_EQ(Base.GetSharedReferenceCount(), 2);
		EXPECT_TRUE(Base == Derived);
		TSharedRef<FDerived> Self = Derived->Self();
		EXPECT_EQ(&Self.Get(), &Derived.Get());
		TSharedPtr<FDerived> Down = StaticCastSharedPtr<FDerived>(Base);
		EXPECT_EQ(Down.Get(), &Derived.Get());
		TSharedRef<FCounted> Shared = Derived->AsShared();
		// The five holders are Derived, Base, Self, Down and Shared, all on one count.
		EXPECT_EQ(Shared.GetSharedReferenceCount(), 5);
		Base.Reset();
		EXPECT_FALSE(Base.IsValid());
		EXPECT_EQ(Destroyed.load(), 0);
	}
	EXPECT_EQ(Destroyed.load(), 1);

	TSharedPtr<FCounted> FromRaw = MakeShareable(new FCounted(Destroyed));
	EXPECT_TRUE(FromRaw.IsUnique());
	FromRaw = nullptr;
	EXPECT_EQ(Destroyed.load(), 2);

	// Owned through the base type, so the virtual destructor is needed to destroy the FDerived
	// properly.
	TUniquePtr<FCounted> Unique = MakeUnique<FDerived>(Destroyed);
	EXPECT_TRUE(Unique.IsValid());
	Unique.Reset();
	EXPECT_EQ(Destroyed.load(), 3);
}

TEST(SharedPointerTest, DeadWeakPointersStayUsableAsKeys)
{
	std::atomic<int32> Destroyed = 0;
	TSet<TWeakPtr<FCounted>> Listeners;
	TSharedPtr<FCounted> Alive = MakeShared<FCounted>(Destroyed);
	TSharedPtr<FCounted> Dying = MakeShared<FCounted>(Destroyed);
	Listeners.Add(Alive);
	Listeners.Add(Dying);
	const TWeakPtr<FCounted> DyingKey = Dying;
	Dying.Reset();
	EXPECT_FALSE(DyingKey.IsValid());
	// Same hash and equality after death, so the dead entry is still found and removed.
	EXPECT_TRUE(Listeners.Contains(DyingKey));
	EXPECT_EQ(Listeners.Remove(DyingKey), 1);
	EXPECT_TRUE(Listeners.Contains(TWeakPtr<FCounted>(Alive)));
}

TEST(SharedPointerTest, WeakPointersExpireAcrossThreads)
{
	// Readers pin while the owner drops the last strong reference: every pin yields either a live
	// object or null, and the object dies exactly once.
	for (int32 Round = 0; Round < 50; ++Round)
	{
		std::atomic<int32> Destroyed = 0;
		std::atomic<int32> SawValid = 0;
		std::atomic<bool> bBadValue = false;
		TSharedPtr<FCounted> Owner = MakeShared<FCounted>(Destroyed);
		const TWeakPtr<FCounted> Weak = Owner;
		std::atomic<bool> bGo = false;
		std::vector<std::thread> Readers;
		for (int32 Thread = 0; Thread < 4; ++Thread)
		{
			Readers.emplace_back([&]() {
				// Holds the readers back until all four threads have been created, so that their
				// pins can overlap the Reset.
				while (!bGo.load())
				{
				}
				for (int32 Attempt = 0; Attempt < 2000; ++Attempt)
				{
					if (TSharedPtr<FCounted> Pinned = Weak.Pin())
					{
						SawValid.fetch_add(1);
						if (Pinned->Value != 1)
						{
							bBadValue = true;
						}
					}
				}
			});
		}
		bGo = true;
		Owner.Reset();
		// A pin may still hold the object after Owner lets go, so the single death is checked
		// after every reader has finished.
		for (std::thread& Reader : Readers)
		{
			Reader.join();
		}
		EXPECT_FALSE(bBadValue.load());
		EXPECT_FALSE(Weak.IsValid());
		EXPECT_FALSE(Weak.Pin().IsValid());
		EXPECT_EQ(Destroyed.load(), 1);
	}
}

TEST(SharedPointerDeathTest, NullSharedRefStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	EXPECT_DEATH(TSharedRef<int32>(static_cast<int32*>(nullptr)), "null pointer");
	TSharedPtr<int32> Empty;
	EXPECT_DEATH((void)Empty.ToSharedRef(), "null pointer");
}
