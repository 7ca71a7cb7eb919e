/*
 * Checks that interned names ignore case yet read back in one spelling, that empty text and None
 * mean the same name, and that names sort and serve as map keys by text. The names go into a table
 * shared by the whole program, so tests that depend on a first spelling or on an absent name use
 * texts of their own. The last test interns from several threads, joins them, and only then
 * compares what each one received.
 */
#include "Core/Containers/Map.h"
#include "Core/String/Name.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>
#include <vector>

TEST(NameTest, CaseFoldingKeepsFirstSpelling)
{
	const FName First(TEXT("NameTest_MixedCase"));
	const FName Second(TEXT("NAMETEST_MIXEDCASE"));
	EXPECT_EQ(First, Second);
	EXPECT_EQ(GetTypeHash(First), GetTypeHash(Second));
	// FString's == ignores case, so this line alone would also accept the capitals; the
	// case-sensitive Equals below proves that the spelling interned first was kept.
	EXPECT_EQ(Second.ToString(), FString(TEXT("NameTest_MixedCase")));
	EXPECT_TRUE(Second.ToString().Equals(TEXT("NameTest_MixedCase"), ESearchCase::CaseSensitive));
	EXPECT_NE(First, FName(TEXT("NameTest_Other")));
	EXPECT_TRUE(First == TEXT("nametest_mixedcase"));
	EXPECT_FALSE(First == TEXT("nametest"));
	EXPECT_EQ(fmt::format("{}", Second), "NameTest_MixedCase");
}

TEST(NameTest, NoneAndFind)
{
	struct FNoneCase
	{
		const TCHAR* Text;
		bool bIsNone;
	};
	// Only empty text or the whole word None, in whatever case, gives the none name. A longer word
	// or a leading space makes an ordinary name.
	const FNoneCase Cases[] = {{"", true}, {"None", true}, {"NONE", true}, {"none", true}, {"Nonesuch", false}, {" None", false}};
	for (const FNoneCase& Case : Cases)
	{
		EXPECT_EQ(FName(Case.Text).IsNone(), Case.bIsNone) << '"' << Case.Text << '"';
	}
	EXPECT_TRUE(FName(static_cast<const TCHAR*>(nullptr)).IsNone());
	EXPECT_EQ(FName(), NAME_None);
	EXPECT_EQ(FName(NAME_None).ToString(), FString(TEXT("None")));
	// FNAME_Find looks a name up without adding it, so an unknown text comes back as None. This
	// check holds only while nothing else in the program interns this text.
	EXPECT_TRUE(FName(TEXT("NameTest_NeverAdded"), FNAME_Find).IsNone());
	const FName Added(TEXT("NameTest_Added"));
	EXPECT_EQ(FName(TEXT("nametest_added"), FNAME_Find), Added);
}

TEST(NameTest, OrderingAndMaps)
{
	EXPECT_LT(FName(TEXT("apple")).Compare(FName(TEXT("Banana"))), 0);
	// Ignoring case, APPLE is a prefix of applesauce, and the longer text sorts after its prefix.
	EXPECT_GT(FName(TEXT("applesauce")).Compare(FName(TEXT("APPLE"))), 0);
	EXPECT_TRUE(FName(TEXT("Apple")) < FName(TEXT("banana")));
	// Case never decides the order: a case-sensitive compare would put "Zeta" before "alpha".
	EXPECT_GT(FName(TEXT("NameTest_Zeta")).Compare(FName(TEXT("NameTest_alpha"))), 0);
	EXPECT_TRUE(FName(TEXT("NameTest_alpha")) < FName(TEXT("NameTest_Zeta")));
	EXPECT_TRUE(FName(TEXT("NameTest_Zeta")) == TEXT("NAMETEST_zeta"));
	TMap<FName, int32> Counts;
	// Both spellings reach one entry, whose count goes from 0 to 1 to 2.
	Counts.FindOrAdd(TEXT("Gnome"))++;
	Counts.FindOrAdd(TEXT("GNOME"))++;
	EXPECT_EQ(Counts.Num(), 1);
	EXPECT_EQ(Counts.FindRef(TEXT("gnome")), 2);
}

TEST(NameTest, InterningFromManyThreadsAgrees)
{
	// Threads intern the same names in different spellings at the same time: all must get one entry
	// per name, and every spelling must read back as the one the table kept.
	constexpr int32 NumThreads = 8;
	constexpr int32 NumNames = 500;
	std::vector<std::vector<FName>> Results(NumThreads);
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		// Thread is captured by value because the loop goes on changing it. Each thread appends
		// only to its own inner vector, and the outer one has its full size already, so no lock is
		// needed.
		Threads.emplace_back([Thread, &Results]() {
			for (int32 Index = 0; Index < NumNames; ++Index)
			{
				FString Text = FString::Printf(TEXT("ThreadedName_%d"), Index);
				// Odd threads use capitals, so thread 0 asks for ThreadedName_7 while thread 1
				// asks for THREADEDNAME_7.
				if (Thread % 2 == 1)
				{
					Text.ToUpperInline();
				}
				Results[Thread].push_back(FName(Text));
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (int32 Index = 0; Index < NumNames; ++Index)
	{
		const FName Expected = Results[0][Index];
		const FString Spelling = Expected.ToString();
		// Which thread interns a name first is not fixed, so the kept spelling may be either one;
		// only its letters are checked here, and below that every thread reads back exactly the
		// same spelling.
		EXPECT_TRUE(Spelling.Equals(FString::Printf(TEXT("ThreadedName_%d"), Index), ESearchCase::IgnoreCase));
		for (int32 Thread = 1; Thread < NumThreads; ++Thread)
		{
			EXPECT_EQ(Results[Thread][Index], Expected);
			EXPECT_TRUE(Results[Thread][Index].ToString().Equals(Spelling, ESearchCase::CaseSensitive));
		}
	}
}
