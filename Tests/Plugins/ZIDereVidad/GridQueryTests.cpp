// The grid query: managers and their instances, box and sphere queries filtered by grid tag (checked
// against a plain scan of the same boxes), refused registrations, the conversion of results to actors,
// and the grid instance component that files pawns and placed meshes.
#include "ZIDereVidad/GX_GridInstanceComponent.h"
#include "ZIDereVidad/GX_GridQueryFunctionLibrary.h"
#include "ZIDereVidad/GX_GridQueryManager.h"
#include "ZIDereVidad/GX_GridQuerySpatialHash.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"
#include "ZIDereVidad/ZIDereVidadTypes.h"

#include "Core/Async/ParallelFor.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Math/RandomStream.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <vector>

namespace
{
	// The two child tags sit under the parent "GridTest", so a filter that holds just the parent
	// matches managers of both kinds. Tests filter by the parent when the kind does not matter.
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_GridTest, "GridTest")
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_GridTest_Pawn, "GridTest.Pawn")
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_GridTest_Foliage, "GridTest.Foliage")

	FGameplayTagContainer Tags(std::initializer_list<FGameplayTag> List)
	{
		// An empty list gives an empty container, which as a query filter matches nothing rather
		// than everything.
		FGameplayTagContainer Container;
		for (const FGameplayTag& Tag : List)
		{
			Container.AddTag(Tag);
		}
		return Container;
	}

	// BuildAABB takes a center and an extent, so HalfSize is half an edge: BoxAt((1000, 1000, 0),
	// 20) spans 980 to 1020 in x and y and -20 to 20 in z. A half size of 0 still gives a valid
	// box, a single point.
	FBox BoxAt(const FVector& Center, double HalfSize)
	{
		return FBox::BuildAABB(Center, FVector(HalfSize, HalfSize, HalfSize));
	}

	// (manager id, instance index) pairs, sorted, so that results compare as sets.
	std::vector<std::pair<int32, int32>> Keys(const TArray<FGX_GridQueryItem>& Items)
	{
		std::vector<std::pair<int32, int32>> Out;
		for (const FGX_GridQueryItem& Item : Items)
		{
			Out.emplace_back(Item.ManagerId, Item.InstanceIndex);
		}
		// Duplicates are kept on purpose of the comparison: a box filed in several cells and
		// reported once per cell would give a longer list than expected and fail the test.
		std::sort(Out.begin(), Out.end());
		return Out;
	}

	// Wraps the type registration in a constructor, so that a fixture can run it by declaring a
	// member.
	struct FRegisterTypes
	{
		FRegisterTypes() { ZIDereVidad::RegisterTypes(); }
	};

	// googletest builds a new fixture for each test, so every test starts with its own world and a
	// grid without managers. That is why the tests can compare manager counts with absolute
	// numbers.
	class GridQueryTest : public ::testing::Test
	{
	protected:
		GridQueryTest() : Subsystem(World->GetSubsystem<UGX_GridQuerySubsystem>()) {}

		AActor* SpawnOwner() { return World->SpawnActor<AActor>(); }

		// The order of these three members matters, since members are initialized in the order of
		// their declaration: the types are registered before the world is created, and the world
		// exists before the constructor's initializer asks it for the subsystem.
		FRegisterTypes Registered;
		FTestWorld World;
		UGX_GridQuerySubsystem* Subsystem = nullptr;
	};
}

TEST_F(GridQueryTest, EveryWorldHasOneAndManagersGetIdsThatAreNeverReused)
{
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_EQ(UGX_GridQuerySubsystem::Get(World.Get()), Subsystem);
	AActor* Owner = SpawnOwner();
	UGX_GridQueryManager* First = Subsystem->AddNewManager(Owner, UGX_GridQueryManager::StaticClass(), TAG_GridTest_Pawn);
	// A null class is accepted and still yields a manager; most tests rely on this and leave the
	// class out.
	UGX_GridQueryManager* Second = Subsystem->AddNewManager(Owner, nullptr, TAG_GridTest_Foliage);
	ASSERT_TRUE(First && Second);
	EXPECT_EQ(First->GetOwner(), Owner);
	EXPECT_EQ(First->GetGridTag(), TAG_GridTest_Pawn.GetTag());
	EXPECT_NE(First->GetManagerId(), Second->GetManagerId());
	EXPECT_EQ(Subsystem->GetManager(First->GetManagerId()), First);
	EXPECT_EQ(Subsystem->GetManager(Second->GetManagerId()), Second);
	EXPECT_EQ(Subsystem->GetManager(-1), nullptr);
	// Second is the newest manager, so the id after its own belongs to nobody yet and the lookup
	// must answer null, as it does for -1.
	EXPECT_EQ(Subsystem->GetManager(Second->GetManagerId() + 1), nullptr);

	// The id is copied before the removal, so that the checks after it need nothing from the
	// removed manager.
	const int32 SecondId = Second->GetManagerId();
	Second->AddInstance(BoxAt(FVector(0.0), 10.0), FTransform::Identity, 0);
	Subsystem->RemoveManager(Second);
	EXPECT_EQ(Subsystem->GetManager(SecondId), nullptr);
	EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(0.0), 100.0), Tags({TAG_GridTest})).IsEmpty()) << "its instances left the grid";
	// Third has the same owner and tag as the removed manager. Its id must still differ, or a
	// query item kept from Second would resolve to Third.
	UGX_GridQueryManager* Third = Subsystem->AddNewManager(Owner, nullptr, TAG_GridTest_Foliage);
	ASSERT_NE(Third, nullptr);
	EXPECT_NE(Third->GetManagerId(), SecondId);
	EXPECT_EQ(Subsystem->GetManager(SecondId), nullptr);
	// Three managers were added and one was removed, which leaves First and Third.
	EXPECT_EQ(Subsystem->GetNumManagers(), 2);

	// A manager needs an owner and a grid tag.
	FScopedLogCapture Log(false);
	EXPECT_EQ(Subsystem->AddNewManager(nullptr, nullptr, TAG_GridTest_Pawn), nullptr);
	EXPECT_EQ(Subsystem->AddNewManager(Owner, nullptr, FGameplayTag()), nullptr);
	// One error per refused call, hence two: the first call lacks an owner, the second has a
	// default tag, which is not valid.
	EXPECT_EQ(Log.Count(NAME_None, ELogVerbosity::Error, TEXT("AddNewManager")), 2) << *Log.ToString();
}

TEST_F(GridQueryTest, BoxQueriesFindTouchingBoxesOnceAndFilterByTag)
{
	AActor* Owner = SpawnOwner();
	UGX_GridQueryManager* Pawns = Subsystem->AddNewManager(Owner, nullptr, TAG_GridTest_Pawn);
	UGX_GridQueryManager* Foliage = Subsystem->AddNewManager(Owner, nullptr, TAG_GridTest_Foliage);
	// Across cell borders (cells are 1000 wide), at negative coordinates, and one huge box.
	EXPECT_EQ(Pawns->AddInstance(BoxAt(FVector(995.0, 995.0, 0.0), 10.0), FTransform::Identity, 0).InstanceIndex, 0);
	// The instance index is chosen by the caller and handed back unchanged; it need not start at 0
	// or be contiguous. This box spans -1530 to -1470 in x and -10 to 50 in y, so it crosses the
	// cell border at y 0.
	EXPECT_EQ(Pawns->AddInstance(BoxAt(FVector(-1500.0, 20.0, 0.0), 30.0), FTransform::Identity, 7).InstanceIndex, 7);
	EXPECT_EQ(Foliage->AddInstance(BoxAt(FVector(1000.0, 1000.0, 0.0), 5.0), FTransform::Identity, 3).InstanceIndex, 3);
	// Spanning -50000 to 50000, this box overlaps the other three and is about 100 cells wide per
	// axis. It must turn up in each foliage query below that has a valid box, and just once.
	EXPECT_EQ(Foliage->AddInstance(BoxAt(FVector(0.0, 0.0, 0.0), 50000.0), FTransform::Identity, 4).InstanceIndex, 4);

	const int32 P = Pawns->GetManagerId();
	const int32 F = Foliage->GetManagerId();
	using FKeys = std::vector<std::pair<int32, int32>>;
	// Expected has to be written in the order in which Keys sorts, by manager id and then by
	// index. The rows put P before F, which holds because the pawn manager was added first and got
	// the lower id.
	struct FCase
	{
		const char* Label;
		FBox Box;
		FGameplayTagContainer Filter;
		FKeys Expected;
	};
	// The touching rows turn on one face: pawn 7 ends at x -1470. A query that starts at -1470
	// shares that face and finds it, while one that starts at -1469 leaves a gap of 1 and does
	// not. The query over the whole world is 2000 cells wide per axis and must still report each
	// of the four instances once.
	const FCase Cases[] = {
		{"pawns near the corner", BoxAt(FVector(1000.0, 1000.0, 0.0), 20.0), Tags({TAG_GridTest_Pawn}), {{P, 0}}},
		{"both kinds by the parent tag", BoxAt(FVector(1000.0, 1000.0, 0.0), 20.0), Tags({TAG_GridTest}), {{P, 0}, {F, 3}, {F, 4}}},
		{"foliage only", BoxAt(FVector(1000.0, 1000.0, 0.0), 20.0), Tags({TAG_GridTest_Foliage}), {{F, 3}, {F, 4}}},
		{"an empty filter finds nothing", BoxAt(FVector(1000.0, 1000.0, 0.0), 20.0), FGameplayTagContainer(), {}},
		{"touching faces count", FBox(FVector(-1470.0, -100.0, -100.0), FVector(-1400.0, 100.0, 100.0)), Tags({TAG_GridTest_Pawn}), {{P, 7}}},
		{"a gap does not", FBox(FVector(-1469.0, -100.0, -100.0), FVector(-1400.0, 100.0, 100.0)), Tags({TAG_GridTest_Pawn}), {}},
		{"a query over the whole world", BoxAt(FVector(0.0), 1.0e6), Tags({TAG_GridTest_Pawn, TAG_GridTest_Foliage}), {{P, 0}, {P, 7}, {F, 3}, {F, 4}}},
		{"an invalid box", FBox(ForceInit), Tags({TAG_GridTest}), {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Keys(Subsystem->QueryBox(Case.Box, Case.Filter)), Case.Expected) << Case.Label;
	}
	// The query spans 989 to 991 and stays within one cell, while pawn 0 spans 985 to 1005 and
	// reaches across the border at 1000.
	const TArray<FGX_GridQueryItem> Found = Subsystem->QueryBox(BoxAt(FVector(990.0, 990.0, 0.0), 1.0), Tags({TAG_GridTest_Pawn}));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0].ObjectClass, AActor::StaticClass()) << "items record the class of their manager's owner";
}

// A box counts when its nearest point lies within the radius, so neither its center nor the
// sphere's bounding cube decides.
TEST_F(GridQueryTest, SphereQueriesTestTheDistanceToEachBox)
{
	UGX_GridQueryManager* Manager = Subsystem->AddNewManager(SpawnOwner(), nullptr, TAG_GridTest_Foliage);
	// A box in the corner of the sphere's bounding cube, outside the sphere itself.
	Manager->AddInstance(BoxAt(FVector(90.0, 90.0, 90.0), 5.0), FTransform::Identity, 0);
	// A box whose face is exactly at the radius, and one along an axis inside it.
	Manager->AddInstance(FBox(FVector(100.0, -5.0, -5.0), FVector(110.0, 5.0, 5.0)), FTransform::Identity, 1);
	// The nearest face is at y -55, so the distance is 55 and all three positive radii that are
	// queried with the parent tag reach it.
	Manager->AddInstance(BoxAt(FVector(0.0, -60.0, 0.0), 5.0), FTransform::Identity, 2);
	const int32 Id = Manager->GetManagerId();
	using FKeys = std::vector<std::pair<int32, int32>>;
	// Box 1 begins at exactly 100 and is found, so the comparison includes the radius itself. The
	// nearest corner of box 0 is (85, 85, 85), about 147.2 away, so it is left out here and found
	// with radius 200.
	EXPECT_EQ(Keys(Subsystem->QuerySphere(FVector(0.0), 100.0, Tags({TAG_GridTest}))), FKeys({{Id, 1}, {Id, 2}}));
	EXPECT_EQ(Keys(Subsystem->QuerySphere(FVector(0.0), 99.0, Tags({TAG_GridTest}))), FKeys({{Id, 2}}));
	EXPECT_EQ(Keys(Subsystem->QuerySphere(FVector(0.0), 200.0, Tags({TAG_GridTest}))), FKeys({{Id, 0}, {Id, 1}, {Id, 2}}));
	EXPECT_TRUE(Subsystem->QuerySphere(FVector(0.0), 200.0, Tags({TAG_GridTest_Pawn})).IsEmpty());
	EXPECT_TRUE(Subsystem->QuerySphere(FVector(0.0), -1.0, Tags({TAG_GridTest})).IsEmpty()) << "a negative radius finds nothing";
}

// Works on the hash directly, without a world or managers. The reference is a list of boxes with a
// live flag that goes through the same changes, so a wrong answer shows as a difference between
// the two.
TEST(GridQuerySpatialHash, AnswersWhatAPlainScanAnswersThroughAddsMovesAndRemovals)
{
	// Many small boxes and a few large ones over a few cells of varied size, checked query by query
	// against a scan of every live box, for two cell sizes.
	for (const double CellSize : {1000.0, 37.0})
	{
		FGX_GridQuerySpatialHash Hash(CellSize);
		// The seed is set anew for each cell size and no draw depends on the cell size, so both
		// runs work on the same boxes, changes and queries.
		FRandomStream Random(1234);
		std::vector<std::tuple<FBox, int32, bool>> Live;
		const auto RandomBox = [&Random]()
		{
			const FVector Center(Random.FRandRange(-5000.0, 5000.0), Random.FRandRange(-5000.0, 5000.0), Random.FRandRange(-500.0, 500.0));
			// About 2 in 100 boxes are large, up to 16000 wide. With cells of 37 such a box spans
			// over 430 cells per axis, while the small ones, at most 300 wide, span about nine at
			// the most.
			const double Half = Random.FRand() < 0.02 ? Random.FRandRange(2000.0, 8000.0) : Random.FRandRange(0.0, 150.0);
			return BoxAt(Center, Half);
		};
		for (int32 Index = 0; Index < 3000; ++Index)
		{
			const FBox Box = RandomBox();
			// The class may be null here. The manager id and the index, 1 and Index, are what Move
			// and Remove name the entry by later.
			Hash.Add(Box, FGX_GridQueryItem{nullptr, 1, Index});
			Live.emplace_back(Box, Index, true);
		}
		for (int32 Step = 0; Step < 600; ++Step)
		{
			// The binding is a reference, so assigning Box or bLive below updates the reference
			// list itself.
			auto& [Box, Index, bLive] = Live[size_t(Random.RandRange(0, int32(Live.size()) - 1))];
			// An entry that was removed earlier can be drawn again. The step is then skipped, so
			// fewer than 600 changes may take place.
			if (!bLive)
			{
				continue;
			}
			if (Step % 2 == 0)
			{
				// A shift of up to 300 often stays within a cell of 1000 but crosses as many as
				// eight cells of 37, so both kinds of move are covered.
				const FBox Moved = Box.ShiftBy(FVector(Random.FRandRange(-300.0, 300.0), Random.FRandRange(-300.0, 300.0), 0.0));
				// Move takes the box the entry is filed under now as well as the new one. Box may
				// therefore be overwritten only after the call, or the next change would name a
				// place where the entry is not filed.
				ASSERT_TRUE(Hash.Move(Box, Moved, 1, Index));
				Box = Moved;
			}
			else
			{
				ASSERT_TRUE(Hash.Remove(Box, 1, Index));
				bLive = false;
			}
		}
		ASSERT_EQ(Hash.Num(), int32(std::count_if(Live.begin(), Live.end(), [](const auto& Entry) { return std::get<2>(Entry); })));
		ASSERT_GT(Hash.GetNumFilledCells(), 0);

		for (int32 QueryIndex = 0; QueryIndex < 60; ++QueryIndex)
		{
			// Query centers reach 6000 while box centers stop at 5000, so some queries look at the
			// sparse rim of the filled area.
			const FVector Center(Random.FRandRange(-6000.0, 6000.0), Random.FRandRange(-6000.0, 6000.0), 0.0);
			const double Radius = Random.FRandRange(10.0, 1500.0);
			const FBox Query = BoxAt(Center, Radius);
			std::vector<std::pair<int32, int32>> ExpectedBox;
			std::vector<std::pair<int32, int32>> ExpectedSphere;
			for (const auto& [Box, Index, bLive] : Live)
			{
				if (!bLive)
				{
					continue;
				}
				// FBox::Intersect counts touching faces as an overlap, the same rule that the
				// grid's own box query has to follow.
				if (Query.Intersect(Box))
				{
					ExpectedBox.emplace_back(1, Index);
				}
				// Clamping the center into the box gives the box's nearest point. For a box from
				// 100 to 110 on x and a center at 0 that is 100, and 100 squared is compared with
				// the squared radius. A center inside the box clamps to itself and gives 0.
				if (FVector::DistSquared(Center.ComponentMax(Box.Min).ComponentMin(Box.Max), Center) <= Radius * Radius)
				{
					ExpectedSphere.emplace_back(1, Index);
				}
			}
			std::sort(ExpectedBox.begin(), ExpectedBox.end());
			std::sort(ExpectedSphere.begin(), ExpectedSphere.end());
			TArray<FGX_GridQueryItem> BoxItems;
			Hash.QueryBox(Query, BoxItems);
			TArray<FGX_GridQueryItem> SphereItems;
			Hash.QuerySphere(Center, Radius, SphereItems);
			EXPECT_EQ(Keys(BoxItems), ExpectedBox) << "box query " << QueryIndex << " cell size " << CellSize;
			EXPECT_EQ(Keys(SphereItems), ExpectedSphere) << "sphere query " << QueryIndex << " cell size " << CellSize;
		}
	}
}

TEST(GridQuerySpatialHash, CellsThatEmptyOutAreDropped)
{
	FGX_GridQuerySpatialHash Hash(100.0);
	// The box spans 40 to 60 and so lies wholly inside one cell of 100. The counts below depend on
	// this, since a box across a border would fill several cells.
	const FBox Start = BoxAt(FVector(50.0, 50.0, 50.0), 10.0);
	Hash.Add(Start, FGX_GridQueryItem{nullptr, 0, 0});
	// A second entry in the same cell: the cell has to stay for as long as one of the two is left.
	Hash.Add(BoxAt(FVector(50.0, 50.0, 50.0), 5.0), FGX_GridQueryItem{nullptr, 0, 1});
	EXPECT_EQ(Hash.GetNumFilledCells(), 1);
	// A walk across 50 cells leaves one filled cell behind it, not fifty.
	FBox At = Start;
	for (int32 Step = 1; Step <= 50; ++Step)
	{
		// The shift equals the cell size, so each step lands in the next cell at the same offset:
		// 140 to 160 after the first step, 5040 to 5060 after the fiftieth.
		const FBox Next = At.ShiftBy(FVector(100.0, 0.0, 0.0));
		ASSERT_TRUE(Hash.Move(At, Next, 0, 0));
		At = Next;
	}
	// One cell holds the entry that walked away, the other the entry that stayed at the start.
	EXPECT_EQ(Hash.GetNumFilledCells(), 2);
	ASSERT_TRUE(Hash.Remove(At, 0, 0));
	EXPECT_EQ(Hash.GetNumFilledCells(), 1) << "the other entry's cell stays";
	ASSERT_TRUE(Hash.Remove(BoxAt(FVector(50.0, 50.0, 50.0), 5.0), 0, 1));
	EXPECT_EQ(Hash.GetNumFilledCells(), 0);
	EXPECT_EQ(Hash.Num(), 0);
}

TEST_F(GridQueryTest, RefusedInstancesAnswerIndexMinusOneAndStayOutOfTheGrid)
{
	UGX_GridQueryManager* Manager = Subsystem->AddNewManager(SpawnOwner(), nullptr, TAG_GridTest_Foliage);
	ASSERT_EQ(Manager->AddInstance(BoxAt(FVector(0.0), 10.0), FTransform::Identity, 2).InstanceIndex, 2);
	// The box of that row is valid, so the refusal has to come from the transform alone.
	FTransform NaNTransform;
	NaNTransform.SetTranslation(FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
	struct FCase
	{
		const char* Label;
		FBox Box;
		FTransform Transform;
		int32 Index;
	};
	// Each row breaks one rule and keeps the others: indices 5 and 6 are free, and the box at 500
	// does not overlap the filed one, so the second row is refused for its index and not for its
	// place.
	const FCase Cases[] = {
		{"a negative index", BoxAt(FVector(0.0), 10.0), FTransform::Identity, -3},
		{"an index already filed", BoxAt(FVector(500.0), 10.0), FTransform::Identity, 2},
		{"an invalid box", FBox(ForceInit), FTransform::Identity, 5},
		{"a transform that is not a number", BoxAt(FVector(0.0), 10.0), NaNTransform, 6},
	};
	for (const FCase& Case : Cases)
	{
		const FGX_GridQueryItem Item = Manager->AddInstance(Case.Box, Case.Transform, Case.Index);
		EXPECT_EQ(Item.InstanceIndex, INDEX_NONE) << Case.Label;
		EXPECT_FALSE(Item.IsValid()) << Case.Label;
	}
	EXPECT_EQ(Manager->GetNumInstances(), 1);
	// The query covers the places of the rows with a valid box too, so an instance that was
	// refused but filed all the same would raise the count above 1.
	EXPECT_EQ(Subsystem->QueryBox(BoxAt(FVector(0.0), 1.0e5), Tags({TAG_GridTest})).Num(), 1);

	// A manager that was removed takes nothing more.
	Subsystem->RemoveManager(Manager);
	// Index 9 was not used before and the box is valid, so the refusal can come only from the
	// removal of the manager.
	EXPECT_EQ(Manager->AddInstance(BoxAt(FVector(0.0), 10.0), FTransform::Identity, 9).InstanceIndex, INDEX_NONE);
	EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(0.0), 1.0e5), Tags({TAG_GridTest})).IsEmpty());
}

TEST_F(GridQueryTest, RemovalUsesTheBoxTheInstanceWasFiledUnder)
{
	UGX_GridQueryManager* Manager = Subsystem->AddNewManager(SpawnOwner(), nullptr, TAG_GridTest_Foliage);
	Manager->AddInstance(BoxAt(FVector(1000.0, 0.0, 0.0), 40.0), FTransform::Identity, 0);
	Manager->AddInstance(BoxAt(FVector(3000.0, 0.0, 0.0), 40.0), FTransform::Identity, 1);
	// The instance moved since it was filed: the caller's box is the new one, the filing the old one.
	EXPECT_TRUE(Manager->RemoveInstance(BoxAt(FVector(8000.0, 0.0, 0.0), 40.0), 0));
	EXPECT_FALSE(Manager->RemoveInstance(BoxAt(FVector(1000.0, 0.0, 0.0), 40.0), 0)) << "already gone";
	EXPECT_FALSE(Manager->RemoveInstance(BoxAt(FVector(1000.0, 0.0, 0.0), 40.0), 42)) << "never filed";
	// The removal above was given a box at 8000. That this place is empty shows that the entry was
	// looked up by its index and taken out of the cells it was really filed in.
	EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(1000.0, 0.0, 0.0), 100.0), Tags({TAG_GridTest})).IsEmpty());

	// A moved instance is found where it went and no longer where it was.
	ASSERT_TRUE(Manager->UpdateInstance(BoxAt(FVector(-2500.0, 0.0, 0.0), 40.0), 1));
	EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(3000.0, 0.0, 0.0), 100.0), Tags({TAG_GridTest})).IsEmpty());
	EXPECT_EQ(Subsystem->QueryBox(BoxAt(FVector(-2500.0, 0.0, 0.0), 100.0), Tags({TAG_GridTest})).Num(), 1);
	// An update does not file anything new: index 5 is unknown, so the call answers false.
	EXPECT_FALSE(Manager->UpdateInstance(BoxAt(FVector(0.0), 1.0), 5));
	// Its index is free again once removed.
	EXPECT_TRUE(Manager->RemoveInstance(FBox(ForceInit), 1));
	// The removal just before was given an invalid box and worked, again because the index
	// decides. The same index can then be filed anew, whereas an index still in use is refused.
	EXPECT_EQ(Manager->AddInstance(BoxAt(FVector(0.0), 1.0), FTransform::Identity, 1).InstanceIndex, 1);
}

TEST_F(GridQueryTest, ConvertToActorArrayGivesEachOwnersActorOnceAndIgnoresUnknownManagers)
{
	AActor* Tree = SpawnOwner();
	AActor* Rock = SpawnOwner();
	AActor* Doomed = SpawnOwner();
	// A manager's owner can be a component as well as an actor; this one covers the step from the
	// component to the actor that holds it.
	UStaticMeshComponent* TreeMesh = NewObject<UStaticMeshComponent>(Tree);
	TreeMesh->RegisterComponent();
	UGX_GridQueryManager* ByComponent = Subsystem->AddNewManager(TreeMesh, nullptr, TAG_GridTest_Foliage);
	UGX_GridQueryManager* ByActor = Subsystem->AddNewManager(Rock, nullptr, TAG_GridTest_Foliage);
	UGX_GridQueryManager* OfDoomed = Subsystem->AddNewManager(Doomed, nullptr, TAG_GridTest_Foliage);
	UGX_GridQueryManager* Removed = Subsystem->AddNewManager(Rock, nullptr, TAG_GridTest_Pawn);
	const int32 RemovedId = Removed->GetManagerId();
	Subsystem->RemoveManager(Removed);
	// The manager of this actor is not removed by the test, so its item has to be dropped because
	// the owner is gone.
	Doomed->Destroy();

	const TArray<FGX_GridQueryItem> Items = {
		ByComponent->MakeItem(0),
		FGX_GridQueryItem{AActor::StaticClass(), 999, 0},
		ByActor->MakeItem(3),
		ByComponent->MakeItem(1),
		FGX_GridQueryItem{AActor::StaticClass(), INDEX_NONE, 0},
		FGX_GridQueryItem{AActor::StaticClass(), RemovedId, 0},
		OfDoomed->MakeItem(0),
	};
	// Tree is named by two items but listed once, and the result keeps the order of first
	// appearance. Ids 999, INDEX_NONE and that of the removed manager resolve to nothing and are
	// skipped without ending the conversion.
	EXPECT_EQ(UGX_GridQueryFunctionLibrary::ConvertToActorArray(World.Get(), Items), TArray<AActor*>({Tree, Rock}));
	EXPECT_TRUE(UGX_GridQueryFunctionLibrary::ConvertToActorArray(nullptr, Items).IsEmpty()) << "no world, no managers";
	// GetItemOwner answers the owner itself, here the component, where the conversion above goes
	// on to the actor.
	EXPECT_EQ(UGX_GridQueryFunctionLibrary::GetItemOwner(World.Get(), Items[0]), TreeMesh);
	EXPECT_EQ(UGX_GridQueryFunctionLibrary::GetItemOwner(World.Get(), Items[1]), nullptr);

	// Another world does not know these managers.
	FTestWorld Other;
	// Ids count within one world's subsystem. The other world has no managers, so an item that is
	// valid here finds nothing there.
	EXPECT_TRUE(UGX_GridQueryFunctionLibrary::ConvertToActorArray(Other.Get(), {ByActor->MakeItem(3)}).IsEmpty());
}

TEST_F(GridQueryTest, ManagerLookupAndOwnerReadsFromWorkerThreadsMatchTheGameThread)
{
	TArray<AActor*> Owners;
	TArray<int32> Ids;
	for (int32 Index = 0; Index < 64; ++Index)
	{
		AActor* Owner = SpawnOwner();
		UGX_GridQueryManager* Manager = Subsystem->AddNewManager(Owner, nullptr, TAG_GridTest_Foliage);
		// Neighbors stand 100 apart with a half size of 10, so the nearest face of the next box is
		// 90 away. A query with radius 20 therefore finds its own box alone.
		Manager->AddInstance(BoxAt(FVector(double(Index) * 100.0, 0.0, 0.0), 10.0), FTransform::Identity, 0);
		Owners.Add(Owner);
		Ids.Add(Manager->GetManagerId());
	}
	// The loop body runs on several threads at once, so both tallies are atomic and are compared
	// once, after the loop has ended.
	std::atomic<int32> Mismatches{0};
	std::atomic<int32> Found{0};
	// 512 calls over 64 slots visit each slot eight times. All adding is finished before the loop
	// and the body just reads; the test covers parallel reads, not reads beside writes.
	ParallelFor(TEXT("GridQueryReads"), 512, 1, [&](int32 Index)
		{
			const int32 Slot = Index % Owners.Num();
			const UGX_GridQueryManager* Manager = Subsystem->GetManager(Ids[Slot]);
			if (Manager == nullptr || Manager->GetOwner() != Owners[Slot])
			{
				Mismatches.fetch_add(1);
			}
			Found.fetch_add(Subsystem->QuerySphere(FVector(double(Slot) * 100.0, 0.0, 0.0), 20.0, Tags({TAG_GridTest})).Num());
		});
	EXPECT_EQ(Mismatches.load(), 0);
	// One hit per call makes 512.
	EXPECT_EQ(Found.load(), 512);
}

namespace
{
	// One flat triangle whose bounds run from -HalfSize to HalfSize in x and y and have no height,
	// so tests can work out where the mesh is filed.
	UStaticMesh* MakeTriangleMesh(double HalfSize)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>();
		const float H = float(HalfSize);
		Mesh->SetGeometry({FVector3f(-H, -H, 0.f), FVector3f(H, -H, 0.f), FVector3f(0.f, H, H)}, {0, 1, 2});
		return Mesh;
	}
}

TEST_F(GridQueryTest, TheGridInstanceComponentFilesAPawnAndFollowsItUntilItEndsPlay)
{
	// Spawning is deferred so that the component and its tag are in place before the actor begins
	// play, which is when the component files its owner.
	ACharacter* Pawn = World->SpawnActorDeferred<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(100.0, 100.0, 100.0)));
	ASSERT_NE(Pawn, nullptr);
	UGX_GridInstanceComponent* Grid = NewObject<UGX_GridInstanceComponent>(Pawn);
	Grid->GridTag = TAG_GridTest_Pawn;
	Grid->RegisterComponent();
	Pawn->FinishSpawning(FTransform(FVector(100.0, 100.0, 100.0)));
	// Without its movement tick the character does not fall in this world without a floor, so it
	// moves only where the test puts it.
	Pawn->GetCharacterMovement()->SetComponentTickEnabled(false);
	ASSERT_NE(Grid->GetOwnerManager(), nullptr);
	EXPECT_EQ(Grid->GetOwnerManager()->GetOwner(), Pawn);

	// Goes through the query and the conversion together. The two places in use are 4900 apart,
	// far more than the radius of 150, so the pawn can be near just one of them.
	const auto PawnsNear = [this](const FVector& Location)
	{ return UGX_GridQueryFunctionLibrary::ConvertToActorArray(World.Get(), Subsystem->QuerySphere(Location, 150.0, Tags({TAG_GridTest_Pawn}))); };
	EXPECT_EQ(PawnsNear(FVector(100.0, 100.0, 100.0)), TArray<AActor*>({Pawn}));
	EXPECT_TRUE(PawnsNear(FVector(5000.0, 100.0, 100.0)).IsEmpty());

	Pawn->SetActorLocation(FVector(5000.0, 100.0, 100.0));
	// The entry is checked after one tick; the test does not ask for it to be up to date right
	// after the move.
	World.Tick();
	EXPECT_EQ(PawnsNear(FVector(5000.0, 100.0, 100.0)), TArray<AActor*>({Pawn})) << "the entry follows the pawn";
	EXPECT_TRUE(PawnsNear(FVector(100.0, 100.0, 100.0)).IsEmpty());

	const int32 Id = Grid->GetOwnerManager()->GetManagerId();
	Pawn->Destroy();
	// The test removes nothing itself: destroying the pawn ends play for the component, and that
	// has to take the manager and its entry out.
	EXPECT_EQ(Subsystem->GetManager(Id), nullptr);
	EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(0.0), 1.0e5), Tags({TAG_GridTest})).IsEmpty());
}

TEST_F(GridQueryTest, WithItsOptionsOffTheComponentFilesOnlyTheMeshesItIsHanded)
{
	struct FCase
	{
		const char* Label;
		bool bRegisterOwner;
		bool bFollow;
		int32 ExpectedManagersAtBeginPlay;
	};
	const FCase Cases[] = {
		{"both off", false, false, 0},
		{"registering without following", true, false, 1},
	};
	for (const FCase& Case : Cases)
	{
		// Deferred for the same reason as with the pawn: both options have to be set before play
		// begins.
		AActor* Actor = World->SpawnActorDeferred<AActor>(AActor::StaticClass(), FTransform(FVector(2000.0, 0.0, 0.0)));
		UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor);
		Actor->SetRootComponent(Mesh);
		Mesh->SetStaticMesh(MakeTriangleMesh(50.0));
		Mesh->RegisterComponent();
		UGX_GridInstanceComponent* Grid = NewObject<UGX_GridInstanceComponent>(Actor);
		Grid->GridTag = TAG_GridTest_Foliage;
		Grid->bRegisterOwnerAtBeginPlay = Case.bRegisterOwner;
		Grid->bFollowOwnerMovement = Case.bFollow;
		Grid->RegisterComponent();
		Actor->FinishSpawning(FTransform(FVector(2000.0, 0.0, 0.0)));
		EXPECT_EQ(Subsystem->GetNumManagers(), Case.ExpectedManagersAtBeginPlay) << Case.Label;

		const FGX_GridQueryItem Item = Grid->RegisterInstance(Mesh);
		EXPECT_EQ(Item.InstanceIndex, 0) << Case.Label;
		// The class is that of the mesh component and not of the actor, also in the row where the
		// actor itself is already filed.
		EXPECT_EQ(Item.ObjectClass, UStaticMeshComponent::StaticClass()) << Case.Label;
		EXPECT_EQ(Grid->RegisterInstance(Mesh).InstanceIndex, INDEX_NONE) << "a mesh is filed once: " << Case.Label;
		EXPECT_EQ(Grid->RegisterInstance(nullptr).InstanceIndex, INDEX_NONE) << Case.Label;
		// The mesh spans 1950 to 2050 in x, so a query from 2035 to 2045 meets it and one from
		// 2195 to 2205 does not. Where actor and mesh are both filed, the conversion still gives
		// the actor once.
		const TArray<FGX_GridQueryItem> Hits = Subsystem->QueryBox(BoxAt(FVector(2040.0, 0.0, 0.0), 5.0), Tags({TAG_GridTest_Foliage}));
		EXPECT_EQ(UGX_GridQueryFunctionLibrary::ConvertToActorArray(World.Get(), Hits), TArray<AActor*>({Actor})) << Case.Label;
		EXPECT_TRUE(Subsystem->QueryBox(BoxAt(FVector(2200.0, 0.0, 0.0), 5.0), Tags({TAG_GridTest_Foliage})).IsEmpty()) << Case.Label;

		// Without following, a move leaves the entry where it was filed.
		Actor->SetActorLocation(FVector(9000.0, 0.0, 0.0));
		World.Tick();
		EXPECT_FALSE(Subsystem->QueryBox(BoxAt(FVector(2000.0, 0.0, 0.0), 60.0), Tags({TAG_GridTest_Foliage})).IsEmpty()) << Case.Label;

		Actor->Destroy();
		// Managers added at begin play and by RegisterInstance both have to be gone, which also
		// lets the next row start from 0.
		EXPECT_EQ(Subsystem->GetNumManagers(), 0) << "ending play takes everything out: " << Case.Label;
	}

	// A mesh the grid cannot file (it stands nowhere) can be filed once it stands somewhere.
	{
		AActor* Lost = SpawnOwner();
		UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Lost);
		Lost->SetRootComponent(Mesh);
		Mesh->SetStaticMesh(MakeTriangleMesh(50.0));
		Mesh->RegisterComponent();
		UGX_GridInstanceComponent* Grid = NewObject<UGX_GridInstanceComponent>(Lost);
		Grid->GridTag = TAG_GridTest_Foliage;
		Grid->bRegisterOwnerAtBeginPlay = false;
		Grid->RegisterComponent();
		Mesh->SetWorldLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
		// Makes sure that the bad location really reached the transform; otherwise the refusal
		// below would prove nothing.
		ASSERT_TRUE(Mesh->GetComponentTransform().ContainsNaN());
		EXPECT_EQ(Grid->RegisterInstance(Mesh).InstanceIndex, INDEX_NONE);
		EXPECT_EQ(Subsystem->GetNumManagers(), 0) << "a refused mesh leaves no manager behind";
		Mesh->SetWorldLocation(FVector(0.0, 3000.0, 0.0));
		// The refused attempt must not mark the mesh as filed, or this second call would be turned
		// down like a repeated registration.
		EXPECT_EQ(Grid->RegisterInstance(Mesh).InstanceIndex, 0);
		// Takes its manager out again, which the final count of 0 depends on.
		Lost->Destroy();
	}

	// No grid tag: a warning and nothing filed.
	AActor* Untagged = SpawnOwner();
	UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Untagged);
	Mesh->RegisterComponent();
	UGX_GridInstanceComponent* Grid = NewObject<UGX_GridInstanceComponent>(Untagged);
	Grid->RegisterComponent();
	// The capture starts after the component was registered, so the warning has to come from
	// RegisterInstance.
	FScopedLogCapture Log(false);
	EXPECT_EQ(Grid->RegisterInstance(Mesh).InstanceIndex, INDEX_NONE);
	EXPECT_TRUE(Log.Contains(TEXT("has no grid tag"))) << *Log.ToString();
	EXPECT_EQ(Grid->GetOwnerManager(), nullptr);
	EXPECT_EQ(Subsystem->GetNumManagers(), 0);
}
