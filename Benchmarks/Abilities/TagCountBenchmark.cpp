// Counting owned tags with their parents: FGameplayTagCountContainer against a plain
// std::unordered_map that keeps the same explicit and hierarchical counts and walks the parents of
// each tag up the registered tag tree itself, in one run.
//
// The tree has three levels (Bench.A<i>.B<j>.C<k>, 4 x 4 x 4 leaves). One iteration adds a leaf
// tag, asks for the counts of the leaf, its parent, its grandparent and an unrelated leaf, and
// removes a leaf added earlier, so counts rise and fall and tags appear and disappear.
#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/GameplayTagCountContainer.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"

#include <benchmark/benchmark.h>

#include <unordered_map>

namespace
{
	struct FTagHash
	{
		size_t operator()(const FGameplayTag& Tag) const { return GetTypeHash(Tag); }
	};

	// The reference: explicit and hierarchical counts in two hash maps; the parents of a tag come
	// from the tag tree, walked here.
	struct FPlainTagCounts
	{
		std::unordered_map<FGameplayTag, int32, FTagHash> Explicit;
		std::unordered_map<FGameplayTag, int32, FTagHash> Hierarchical;

		void Update(const FGameplayTag& Tag, int32 Delta)
		{
			int32& Own = Explicit[Tag];
			const int32 Old = Own;
			Own = Old + Delta < 0 ? 0 : Old + Delta;
			const int32 Applied = Own - Old;
			if (Applied == 0)
			{
				return;
			}
			const TSharedPtr<FGameplayTagNode> Node = UGameplayTagsManager::Get().FindTagNode(Tag);
			for (const FGameplayTagNode* Each = Node.Get(); Each; Each = Each->GetParentTagNode())
			{
				int32& Count = Hierarchical[Each->GetCompleteTag()];
				Count = Count + Applied < 0 ? 0 : Count + Applied;
			}
		}
		int32 GetTagCount(const FGameplayTag& Tag) const
		{
			const auto Found = Hierarchical.find(Tag);
			return Found != Hierarchical.end() ? Found->second : 0;
		}
	};

	struct FTree
	{
		TArray<FGameplayTag> Leaves;
		TArray<FGameplayTag> Parents;
		TArray<FGameplayTag> Grandparents;

		FTree()
		{
			UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
			for (int32 A = 0; A < 4; ++A)
			{
				for (int32 B = 0; B < 4; ++B)
				{
					for (int32 C = 0; C < 4; ++C)
					{
						Leaves.Add(Manager.AddNativeGameplayTag(FName(*FString::Printf(TEXT("Bench.A%d.B%d.C%d"), A, B, C))));
						Parents.Add(Manager.AddNativeGameplayTag(FName(*FString::Printf(TEXT("Bench.A%d.B%d"), A, B))));
						Grandparents.Add(Manager.AddNativeGameplayTag(FName(*FString::Printf(TEXT("Bench.A%d"), A))));
					}
				}
			}
		}
	};

	const FTree& Tree()
	{
		static const FTree Instance;
		return Instance;
	}

	template <typename TCounts>
	void RunCounts(benchmark::State& State, TCounts& Counts, void (*Update)(TCounts&, const FGameplayTag&, int32))
	{
		const FTree& Tags = Tree();
		const int32 NumLeaves = Tags.Leaves.Num();
		// Start with a quarter of the leaves owned, so removals find something.
		for (int32 Index = 0; Index < NumLeaves; Index += 4)
		{
			Update(Counts, Tags.Leaves[Index], 1);
		}
		uint32 Step = 0;
		int64 Sum = 0;
		for (auto _ : State)
		{
			const int32 Added = int32((Step * 7u) % uint32(NumLeaves));
			const int32 Removed = int32((Step * 7u + 13u) % uint32(NumLeaves));
			const int32 Other = int32((Step * 11u + 5u) % uint32(NumLeaves));
			Update(Counts, Tags.Leaves[Added], 1);
			Sum += Counts.GetTagCount(Tags.Leaves[Added]);
			Sum += Counts.GetTagCount(Tags.Parents[Added]);
			Sum += Counts.GetTagCount(Tags.Grandparents[Added]);
			Sum += Counts.GetTagCount(Tags.Leaves[Other]);
			Update(Counts, Tags.Leaves[Removed], -1);
			++Step;
		}
		benchmark::DoNotOptimize(Sum);
		State.SetItemsProcessed(State.iterations());
	}

	void BM_TagCountContainer(benchmark::State& State)
	{
		FGameplayTagCountContainer Counts;
		RunCounts<FGameplayTagCountContainer>(State, Counts,
			[](FGameplayTagCountContainer& C, const FGameplayTag& Tag, int32 Delta) { C.UpdateTagCount(Tag, Delta); });
	}

	void BM_TagCountPlainMapReference(benchmark::State& State)
	{
		FPlainTagCounts Counts;
		RunCounts<FPlainTagCounts>(State, Counts, [](FPlainTagCounts& C, const FGameplayTag& Tag, int32 Delta) { C.Update(Tag, Delta); });
	}

	// With a listener on one grandparent, as a component with tag events has.
	void BM_TagCountContainerWithEvents(benchmark::State& State)
	{
		FGameplayTagCountContainer Counts;
		int32 Heard = 0;
		Counts.RegisterGameplayTagEvent(Tree().Grandparents[0], EGameplayTagEventType::NewOrRemoved).AddLambda([&Heard](const FGameplayTag, int32) { ++Heard; });
		RunCounts<FGameplayTagCountContainer>(State, Counts,
			[](FGameplayTagCountContainer& C, const FGameplayTag& Tag, int32 Delta) { C.UpdateTagCount(Tag, Delta); });
		benchmark::DoNotOptimize(Heard);
	}
}

// Alternating, so both sides see the same machine load.
BENCHMARK(BM_TagCountPlainMapReference);
BENCHMARK(BM_TagCountContainer);
BENCHMARK(BM_TagCountPlainMapReference);
BENCHMARK(BM_TagCountContainer);
BENCHMARK(BM_TagCountContainerWithEvents);

BENCHMARK_MAIN();
