/*
 * Remembers grid tile parts handed over by a running test and cuts their connections when that
 * test ends. The first hand-over installs a googletest listener, and each non-null part goes into
 * a list guarded by a mutex, which the listener empties after every test. The list holds weak
 * references, so it keeps no part alive.
 */
#include "Navigation/LinkedPartsTestSupport.h"

#include "Core/Containers/Array.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include <gtest/gtest.h>

#include <mutex>

namespace NavigationTest
{
	namespace
	{
		struct FTrackedParts
		{
			std::mutex Mutex;
			TArray<TWeakPtr<FKestruneGridTilePart>> Parts;
		};

		FTrackedParts& GetTracked()
		{
			static FTrackedParts Tracked;
			return Tracked;
		}

		class FUnlinkListener : public ::testing::EmptyTestEventListener
		{
			void OnTestEnd(const ::testing::TestInfo&) override
			{
				TArray<TWeakPtr<FKestruneGridTilePart>> Parts;
				{
					FTrackedParts& Tracked = GetTracked();
					std::lock_guard Lock(Tracked.Mutex);
					// Taken out under the lock, so ClearConnections runs without holding it.
					Parts = MoveTemp(Tracked.Parts);
					Tracked.Parts.Reset();
				}
				for (const TWeakPtr<FKestruneGridTilePart>& Weak : Parts)
				{
					if (const TSharedPtr<FKestruneGridTilePart> Part = Weak.Pin())
					{
						Part->ClearConnections();
					}
				}
			}
		};

		void InstallListener()
		{
			// The initializer of a local static runs once, even with several threads, so only one
			// listener is appended.
			static const bool bInstalled = []()
			{
				::testing::UnitTest::GetInstance()->listeners().Append(new FUnlinkListener());
				return true;
			}();
			(void)bInstalled;
		}
	}

	const TSharedPtr<FKestruneGridTilePart>& UnlinkAtTestEnd(const TSharedPtr<FKestruneGridTilePart>& Part)
	{
		InstallListener();
		if (Part)
		{
			FTrackedParts& Tracked = GetTracked();
			std::lock_guard Lock(Tracked.Mutex);
			Tracked.Parts.Add(Part);
		}
		return Part;
	}
}
