// The AI function library: AI tasks made for a controller, tagged actors found around a point in a
// real collision scene, look-at rotations, the end of the controller's path, the closest key of a
// number map, random points in a cube and the open-area threshold.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Math/MathUtility.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "GameplayTasks/GameplayTaskTypes.h"
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

#include <limits>

// An actor that owns the tags it is given.
class AAILibraryTaggedActor : public AActor, public IGameplayTagAssetInterface
{
	KCLASS_DECLARE(AAILibraryTaggedActor, AActor)

public:
	AAILibraryTaggedActor() = default;
	FGameplayTagContainer OwnedTags;
	// Replaces whatever the caller's container held instead of appending to it.
	void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer = OwnedTags; }
};

KCLASS_DEFINE(AAILibraryTaggedActor)

// An AI task that counts its activations.
class UAILibraryTestTask : public UAITask
{
	KCLASS(UAILibraryTestTask, UAITask)

public:
	UAILibraryTestTask() = default;
	int32 Activations = 0;

protected:
	void Activate() override
	{
		// The base activation runs first, and the count then rises once per activation, which lets
		// a test tell a created task from a started one.
		Super::Activate();
		++Activations;
	}
};

namespace
{
	using namespace AIBehaviourTest;

	// CreateAITask -----------------------------------------------------------------------------------

	TEST(AIFunctionLibrary, CreateAITaskMakesAnInactiveScriptedTaskOwnedByTheController)
	{
		// No navigation mesh is built, since the test needs a possessed controller and no
		// movement.
		FScene Scene(false);
		Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		AAIController* Controller = Scene.Controller();
		// Clears ensures counted earlier, setup included, so that the zero checked below speaks
		// for CreateAITask alone.
		FDebug::ResetEnsures();

		UAITask* Task = UKestruneAIFunctionLibrary::CreateAITask(UAILibraryTestTask::StaticClass(), Controller, FName(TEXT("Wander")));
		ASSERT_NE(Task, nullptr);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
		EXPECT_EQ(Task->GetClass(), UAILibraryTestTask::StaticClass());
		EXPECT_EQ(Task->GetOuter(), GetTransientPackage());
		EXPECT_EQ(Task->GetInstanceName(), FName(TEXT("Wander")));
		EXPECT_EQ(Task->GetAIController(), Controller);
		// The owner is held as an interface pointer, so the controller is converted to the same
		// type before the two are compared.
		EXPECT_EQ(Task->GetTaskOwner(), static_cast<IGameplayTaskOwnerInterface*>(Controller));
		EXPECT_EQ(Task->GetGameplayTasksComponent(), Controller->GetGameplayTasksComponent());
		EXPECT_EQ(Task->GetPriority(), FGameplayTasks::ScriptedPriority);
		// Repeats the check with the number itself, so a change to the ScriptedPriority constant
		// is noticed as well.
		EXPECT_EQ(Task->GetPriority(), 192);
		// Creation stops short of activation: the task has owner, component and priority, but
		// Activate has not run.
		EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation);
		EXPECT_EQ(static_cast<UAILibraryTestTask*>(Task)->Activations, 0);

		// The caller starts it; it then runs on the controller's tasks component.
		Task->ReadyForActivation();
		EXPECT_TRUE(Task->IsActive());
		EXPECT_EQ(static_cast<UAILibraryTestTask*>(Task)->Activations, 1);
		Task->EndTask();
		EXPECT_TRUE(Task->IsFinished());

		// Without a name the task is unnamed.
		UAITask* Unnamed = UKestruneAIFunctionLibrary::CreateAITask(UAILibraryTestTask::StaticClass(), Controller);
		ASSERT_NE(Unnamed, nullptr);
		EXPECT_EQ(Unnamed->GetInstanceName(), NAME_None);
		// A second call with the same class and controller makes a new object and does not hand
		// back the finished one.
		EXPECT_NE(Unnamed, Task);
	}

	TEST(AIFunctionLibrary, CreateAITaskWithoutAValidTaskClassEnsuresAndReturnsNone)
	{
		FScene Scene(false);
		Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		AAIController* Controller = Scene.Controller();

		struct FCase
		{
			const TCHAR* Label;
			TSubclassOf<UAITask> TaskType;
		};
		const FCase Cases[] = {
			{TEXT("no class"), nullptr},
			// A class that is not an AI task never reaches the library as a task class.
			{TEXT("an actor class"), TSubclassOf<UAITask>(AActor::StaticClass())},
			{TEXT("the abstract base"), UAITask::StaticClass()},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			// The count is reset for each case, and one ensure is expected in each, so the ensure
			// has to fire on every bad call and not just the first of the run.
			FDebug::ResetEnsures();
			// A fresh capture per case keeps a message logged by an earlier case from satisfying
			// this one.
			FScopedLogCapture Log(false);
			EXPECT_EQ(UKestruneAIFunctionLibrary::CreateAITask(Case.TaskType, Controller, FName(TEXT("Bad"))), nullptr);
			EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
			EXPECT_TRUE(Log.Contains(TEXT("Must use valid task type!"))) << *Log.ToString();
		}
		// The controller was left alone: its tasks component has nothing to run.
		UAITask* Good = UKestruneAIFunctionLibrary::CreateAITask(UAILibraryTestTask::StaticClass(), Controller);
		// A valid request still works after three refused ones on the same controller.
		ASSERT_NE(Good, nullptr);
		Good->ReadyForActivation();
		EXPECT_TRUE(Good->IsActive());
	}

	TEST(AIFunctionLibrary, CreateAITaskWithoutALiveControllerReturnsNoneBeforeLookingAtTheClass)
	{
		FScene Scene(false);
		Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		FDebug::ResetEnsures();
		EXPECT_EQ(UKestruneAIFunctionLibrary::CreateAITask(UAILibraryTestTask::StaticClass(), nullptr), nullptr);
		// A missing controller answers first: a bad class then raises nothing.
		EXPECT_EQ(UKestruneAIFunctionLibrary::CreateAITask(nullptr, nullptr), nullptr);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

		AAIController* Controller = Scene.Controller();
		// Destroy ends the actor's life in the world, but the pointer is still passed on below.
		// The library has to treat such a controller like a null one, without an ensure.
		Controller->Destroy();
		EXPECT_EQ(UKestruneAIFunctionLibrary::CreateAITask(UAILibraryTestTask::StaticClass(), Controller), nullptr);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	}

	// FindActorsWithinRangeByTag ---------------------------------------------------------------------

	FGameplayTag Tag(const TCHAR* Name)
	{
		// Registers the tag in code, so the tests need no tag table. Each FTaggedScene asks for
		// the same names again.
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	// A scene without navigation plus three tags and helpers that place actors with sphere
	// collision. The range search works on collision, so an actor's position here is that of its
	// spheres.
	class FTaggedScene
	{
	public:
		FTaggedScene() : Scene(false)
		{
			Building = Tag(TEXT("Test.AILibrary.Building"));
			// The dotted name makes House a child of Building, which the parent and child searches
			// below rely on.
			House = Tag(TEXT("Test.AILibrary.Building.House"));
			Tree = Tag(TEXT("Test.AILibrary.Tree"));
		}

		// A tagged actor whose collision is one sphere of Radius at each of Centers.
		AAILibraryTaggedActor* Tagged(std::initializer_list<FVector> Centers, std::initializer_list<FGameplayTag> Tags, float Radius = 40.f)
		{
			// The actor is spawned at the identity transform; its spheres are moved to their
			// centres afterwards.
			AAILibraryTaggedActor* Actor = Scene.World()->SpawnActor<AAILibraryTaggedActor>(AAILibraryTaggedActor::StaticClass(), FTransform());
			for (const FGameplayTag& Owned : Tags)
			{
				Actor->OwnedTags.AddTag(Owned);
			}
			AddSpheres(*Actor, Centers, Radius);
			return Actor;
		}

		// An actor with collision that owns no tags at all.
		AActor* Untagged(const FVector& Center)
		{
			AActor* Actor = Scene.World()->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
			AddSpheres(*Actor, {Center}, 40.f);
			return Actor;
		}

		FScene Scene;
		FGameplayTag Building;
		FGameplayTag House;
		FGameplayTag Tree;

	private:
		static void AddSpheres(AActor& Actor, std::initializer_list<FVector> Centers, float Radius)
		{
			for (const FVector& Center : Centers)
			{
				USphereComponent* Sphere = NewObject<USphereComponent>(&Actor, USphereComponent::StaticClass());
				Sphere->SetSphereRadius(Radius);
				// The first sphere becomes the root and later ones attach to it, so one actor can
				// own several shapes.
				if (Actor.GetRootComponent() == nullptr)
				{
					Actor.SetRootComponent(Sphere);
				}
				else
				{
					Sphere->SetupAttachment(Actor.GetRootComponent());
				}
				Sphere->RegisterComponent();
				// Each sphere is placed in world space before the next one is created, so moving
				// the root never drags a later sphere away from its centre.
				Sphere->SetWorldLocation(Center);
			}
		}
	};

	TEST(AIFunctionLibrary, FindActorsWithinRangeByTagListsEachMatchingActorOnce)
	{
		FTaggedScene S;
		const FVector Origin(0.0, 0.0, 100.0);
		// The searchee sits at the origin with the very tag asked for, so nothing but its
		// exclusion keeps it out of the result.
		AAILibraryTaggedActor* Searchee = S.Tagged({Origin}, {S.Building});
		// Two overlapping spheres of one actor, both inside the range.
		AAILibraryTaggedActor* TwoSpheres = S.Tagged({FVector(150.0, 0.0, 100.0), FVector(180.0, 30.0, 100.0)}, {S.Building});
		// A child tag of the one asked for.
		AAILibraryTaggedActor* HouseActor = S.Tagged({FVector(0.0, -200.0, 100.0)}, {S.House});
		AAILibraryTaggedActor* TreeActor = S.Tagged({FVector(-200.0, 0.0, 100.0)}, {S.Tree});
		AAILibraryTaggedActor* NoTags = S.Tagged({FVector(-100.0, -100.0, 100.0)}, {});
		// Plain and NoTags both lie about 141 from the origin, well inside the range, so they are
		// missing from the results for want of a tag and not because of distance.
		AActor* Plain = S.Untagged(FVector(100.0, 100.0, 100.0));
		// Its sphere reaches into the range although its centre lies outside it.
		AAILibraryTaggedActor* Edge = S.Tagged({FVector(0.0, 320.0, 100.0)}, {S.Building});
		// Its sphere begins at 800 - 40 = 760, beyond the range of 300. Edge's begins at 320 - 40
		// = 280, just inside.
		AAILibraryTaggedActor* Far = S.Tagged({FVector(0.0, 800.0, 100.0)}, {S.Building});
		(void)Plain;
		(void)NoTags;
		(void)Far;

		const TArray<AActor*> Buildings = UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f,
			FGameplayTagContainer(S.Building));
		// The three are TwoSpheres, listed once despite two overlaps, HouseActor, matched through
		// its parent tag, and Edge.
		ASSERT_EQ(Buildings.Num(), 3);
		EXPECT_TRUE(Buildings.Contains(TwoSpheres));
		EXPECT_TRUE(Buildings.Contains(HouseActor));
		EXPECT_TRUE(Buildings.Contains(Edge));
		EXPECT_FALSE(Buildings.Contains(Searchee));

		// Any of the tags: the tree joins in; the exact child tag finds only the house.
		FGameplayTagContainer BuildingOrTree(S.Building);
		// With two tags in the container an actor needs to match just one of them, so the count
		// grows from 3 to 4.
		BuildingOrTree.AddTag(S.Tree);
		const TArray<AActor*> Either = UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f, BuildingOrTree);
		EXPECT_EQ(Either.Num(), 4);
		EXPECT_TRUE(Either.Contains(TreeActor));
		const TArray<AActor*> Houses = UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f,
			FGameplayTagContainer(S.House));
		// Matching runs from an owned child up to the parent asked for and not the other way:
		// actors that own Building are not found by a search for House.
		ASSERT_EQ(Houses.Num(), 1);
		EXPECT_EQ(Houses[0], HouseActor);

		// The searchee is found by another searchee; a small range finds what lies near the origin only.
		const TArray<AActor*> FromHouse = UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(HouseActor, Origin, 60.f,
			FGameplayTagContainer(S.Building));
		// Within 60 of the origin there is just the searchee's own sphere. The nearest tagged one
		// after it starts at 150 - 40 = 110.
		ASSERT_EQ(FromHouse.Num(), 1);
		EXPECT_EQ(FromHouse[0], Searchee);
	}

	TEST(AIFunctionLibrary, FindActorsWithinRangeByTagAnswersNothingForNoTagsOrNoSearchee)
	{
		FTaggedScene S;
		const FVector Origin(0.0, 0.0, 100.0);
		AAILibraryTaggedActor* Searchee = S.Tagged({Origin}, {S.Building});
		AAILibraryTaggedActor* Near = S.Tagged({FVector(100.0, 0.0, 100.0)}, {S.Building});
		// Establishes that the search does find Near, so the empty answers below come from the one
		// argument that changed.
		ASSERT_EQ(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f, FGameplayTagContainer(S.Building)).Num(), 1);

		// An empty container matches nothing; it does not mean "any tag".
		EXPECT_TRUE(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f, FGameplayTagContainer()).IsEmpty());
		EXPECT_TRUE(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(nullptr, Origin, 300.f, FGameplayTagContainer(S.Building)).IsEmpty());

		// A destroyed actor is neither a searchee nor a result.
		Near->Destroy();
		EXPECT_TRUE(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f, FGameplayTagContainer(S.Building)).IsEmpty());
		// Takes the place of the destroyed Near, so a match is in range again and the next empty
		// answer can be put down to the destroyed searchee.
		AAILibraryTaggedActor* Other = S.Tagged({FVector(100.0, 0.0, 100.0)}, {S.Building});
		Searchee->Destroy();
		EXPECT_TRUE(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, Origin, 300.f, FGameplayTagContainer(S.Building)).IsEmpty());
		// Other is alive but excluded as the searchee, and the tagged actor at the origin has been
		// destroyed, which leaves zero.
		EXPECT_EQ(UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(Other, Origin, 300.f, FGameplayTagContainer(S.Building)).Num(), 0);
	}

	// FindLookAtRotation -----------------------------------------------------------------------------

	TEST(AIFunctionLibrary, FindLookAtRotationPointsTheForwardAxisFromAToB)
	{
		struct FCase
		{
			FVector A;
			FVector B;
			FRotator Expected;
		};
		// FRotator takes pitch, yaw, roll. Yaw follows the direction in the XY plane, so an offset
		// of (-100, -100) gives -135, and pitch follows the height, so 100 up over 100 forward
		// gives 45 and straight down gives -90.
		const FCase Cases[] = {
			{FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0)},
			{FVector(10.0, 10.0, 10.0), FVector(10.0, 60.0, 10.0), FRotator(0.0, 90.0, 0.0)},
			{FVector(0.0, 0.0, 0.0), FVector(-100.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0)},
			{FVector(0.0, 0.0, 0.0), FVector(0.0, -100.0, 0.0), FRotator(0.0, -90.0, 0.0)},
			{FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 100.0), FRotator(45.0, 0.0, 0.0)},
			{FVector(0.0, 0.0, 50.0), FVector(0.0, 0.0, -50.0), FRotator(-90.0, 0.0, 0.0)},
			{FVector(100.0, 100.0, 0.0), FVector(0.0, 0.0, 0.0), FRotator(0.0, -135.0, 0.0)},
			// The same point gives no turn at all.
			{FVector(5.0, 5.0, 5.0), FVector(5.0, 5.0, 5.0), FRotator(0.0, 0.0, 0.0)},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(*(Case.A.ToString() + TEXT(" -> ") + Case.B.ToString()));
			const FRotator Rotation = UKestruneAIFunctionLibrary::FindLookAtRotation(Case.A, Case.B);
			EXPECT_NEAR(Rotation.Pitch, Case.Expected.Pitch, 1.e-9);
			// The comparison does not wrap angles, so looking along -X must give 180 and not -180.
			EXPECT_NEAR(Rotation.Yaw, Case.Expected.Yaw, 1.e-9);
			// A direction says nothing about roll, so it has to be exactly zero.
			EXPECT_EQ(Rotation.Roll, 0.0);
			// Equal points have no direction: the normalised offset would be the zero vector,
			// while the forward axis of a zero rotation is (1, 0, 0).
			if (!Case.A.Equals(Case.B))
			{
				// Checks the rotation by its effect as well, which does not depend on how the
				// expected angles were written down.
				EXPECT_TRUE(Rotation.Vector().Equals((Case.B - Case.A).GetSafeNormal(), 1.e-9)) << *Rotation.Vector().ToString();
			}
		}
	}

	// GetAIPathEndPoint ------------------------------------------------------------------------------

	TEST(AIFunctionLibrary, GetAIPathEndPointAnswersTheLastPointOfTheFollowedPath)
	{
		// Paths are built by hand and given straight to the path-following component, so no
		// navigation mesh is needed.
		FScene Scene(false);
		Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		AAIController* Controller = Scene.Controller();
		UPathFollowingComponent* PathFollowing = Controller->GetPathFollowingComponent();
		ASSERT_NE(PathFollowing, nullptr);

		// A recognisable value that both failing calls must leave in place, since the function may
		// write the output only when it returns true.
		const FVector Untouched(1.0, 2.0, 3.0);
		FVector EndPoint = Untouched;
		EXPECT_FALSE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(nullptr, EndPoint));
		// A controller that never moved holds no path.
		EXPECT_FALSE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
		EXPECT_EQ(EndPoint, Untouched);

		// An empty path: true, with the navigation system's invalid location.
		ASSERT_TRUE(PathFollowing->RequestMove(FAIMoveRequest(FVector(500.0, 800.0, 0.0)), MakeShared<FNavigationPath>()).IsValid());
		// True means that a path exists, not that the point is usable, so a caller has to check
		// for the invalid location too.
		EXPECT_TRUE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
		EXPECT_EQ(EndPoint, FNavigationSystem::InvalidLocation);
		// The navigation system's invalid location uses the largest double, unlike
		// FAISystem::InvalidLocation, whose Z is the largest float.
		EXPECT_EQ(EndPoint.X, std::numeric_limits<double>::max());

		TArray<FVector> Points;
		Points.Add(FVector(0.0, 800.0, 90.0));
		Points.Add(FVector(300.0, 800.0, 90.0));
		Points.Add(FVector(300.0, 1100.0, 90.0));
		// This request takes over from the empty path on the same component, and the answer must
		// follow it.
		ASSERT_TRUE(PathFollowing->RequestMove(FAIMoveRequest(FVector(300.0, 1100.0, 0.0)), MakeShared<FNavigationPath>(Points)).IsValid());
		EXPECT_TRUE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
		// Z is 90, as in the last path point, while the requested goal has Z = 0. The answer
		// therefore comes from the path and not from the goal.
		EXPECT_EQ(EndPoint, FVector(300.0, 1100.0, 90.0));
	}

	TEST(AIFunctionLibrary, GetAIPathEndPointOfAMoveOnTheNavigationMesh)
	{
		FScene Scene;
		ACharacter* Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		AAIController* Controller = Scene.Controller();
		// The straight line from (-800, 800) to here passes through (0, 0), where the wall stands,
		// so the path has to bend.
		const FVector Goal(800.0, -800.0, 0.0);
		FNavPathSharedPtr Path;
		const FPathFollowingRequestResult Result = Controller->MoveTo(FAIMoveRequest(Goal), &Path);
		ASSERT_EQ(Result.Code, EPathFollowingRequestResult::RequestSuccessful);
		ASSERT_TRUE(Path.IsValid());
		// Around the wall: more than a straight segment.
		EXPECT_GT(Path->GetNumPoints(), 2);

		FVector EndPoint;
		ASSERT_TRUE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
		// Must equal the path's own last point exactly. The goal is compared with a tolerance of 1
		// and in X and Y only, leaving the height of the path open.
		EXPECT_EQ(EndPoint, Path->GetPathPoints().Last().Location);
		EXPECT_NEAR(EndPoint.X, Goal.X, 1.0);
		EXPECT_NEAR(EndPoint.Y, Goal.Y, 1.0);

		// It stays the end of the path while the pawn walks it.
		Scene.Tick(10);
		// Proves that the pawn really moved during the ten frames; otherwise the comparison below
		// would hold trivially.
		EXPECT_GT(FVector::Dist(Feet(*Character), FVector(-800.0, 800.0, 0.0)), 10.0);
		FVector WhileWalking;
		ASSERT_TRUE(UKestruneAIFunctionLibrary::GetAIPathEndPoint(Controller, WhileWalking));
		EXPECT_EQ(WhileWalking, EndPoint);
	}

	// GetClosestValueFromMap -------------------------------------------------------------------------

	TEST(AIFunctionLibrary, GetClosestValueFromMapKeepsTheFirstNearestKey)
	{
		// TenTwenty and TwentyTen hold the same pairs and differ in insertion order alone, which
		// is what decides a tie.
		TMap<int32, float> TenTwenty;
		TenTwenty.Add(10, 1.5f);
		TenTwenty.Add(20, 2.5f);
		TMap<int32, float> TwentyTen;
		TwentyTen.Add(20, 2.5f);
		TwentyTen.Add(10, 1.5f);
		// Keys at both ends of the int32 range. From target -1 the distance to the largest key is
		// 2147483648, one more than an int32 can hold; wrapped to a negative number it would look
		// nearer than the true distance of 1 to key 0.
		TMap<int32, float> Wide;
		Wide.Add(0, 3.f);
		Wide.Add(std::numeric_limits<int32>::max(), 7.f);
		Wide.Add(std::numeric_limits<int32>::min(), 9.f);
		const TMap<int32, float> Empty;

		struct FCase
		{
			const TCHAR* Label;
			// A reference, so the maps above have to outlive the table.
			const TMap<int32, float>& Map;
			int32 Target;
			float Expected;
		};
		// Target 15 is 5 away from both 10 and 20, so the key met first wins: 1.5 in one map, 2.5
		// in the other. An empty map gives 0.
		const FCase Cases[] = {
			{TEXT("empty map"), Empty, 15, 0.f},
			{TEXT("halfway: the first key in order"), TenTwenty, 15, 1.5f},
			{TEXT("halfway, the other order"), TwentyTen, 15, 2.5f},
			{TEXT("nearer the second key"), TenTwenty, 21, 2.5f},
			{TEXT("nearer the first key"), TenTwenty, 14, 1.5f},
			{TEXT("an exact key"), TenTwenty, 20, 2.5f},
			{TEXT("far below"), TenTwenty, -1000, 1.5f},
			{TEXT("far above"), TenTwenty, 1000, 2.5f},
			// Distances that do not fit 32 bits: 0 is nearest to -1 and to 1.
			{TEXT("just below zero"), Wide, -1, 3.f},
			{TEXT("just above zero"), Wide, 1, 3.f},
			{TEXT("near the largest key"), Wide, std::numeric_limits<int32>::max() - 5, 7.f},
			{TEXT("near the smallest key"), Wide, std::numeric_limits<int32>::min() + 5, 9.f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			EXPECT_EQ(UKestruneAIFunctionLibrary::GetClosestValueFromMap(Case.Map, Case.Target), Case.Expected);
		}
	}

	// GetRandomPointInRange --------------------------------------------------------------------------

	TEST(AIFunctionLibrary, GetRandomPointInRangeFillsTheCubeAroundThePoint)
	{
		// A fixed seed keeps the sampled statistics below from changing between runs.
		FMath::RandInit(1234);
		const FVector Center(1000.0, -500.0, 30.0);
		constexpr double Radius = 100.0;
		constexpr int32 Samples = 4000;
		// Min starts at the largest double and Max at the lowest, so the first offset replaces
		// both on each axis.
		FVector Min(std::numeric_limits<double>::max());
		FVector Max(-std::numeric_limits<double>::max());
		FVector Sum = FVector::ZeroVector;
		int32 OutsideSphere = 0;
		for (int32 Index = 0; Index < Samples; ++Index)
		{
			const FVector Point = UKestruneAIFunctionLibrary::GetRandomPointInRange(Center, float(Radius));
			const FVector Offset = Point - Center;
			// Each axis is bounded on its own, which is the rule for a cube; the distance from the
			// centre may exceed Radius.
			ASSERT_LE(FMath::Abs(Offset.X), Radius);
			ASSERT_LE(FMath::Abs(Offset.Y), Radius);
			ASSERT_LE(FMath::Abs(Offset.Z), Radius);
			Min = Min.ComponentMin(Offset);
			Max = Max.ComponentMax(Offset);
			Sum += Offset;
			// Counts points within the cube but farther than Radius from the centre, such as an
			// offset of (90, 90, 0) with length of about 127.
			OutsideSphere += Offset.Size() > Radius ? 1 : 0;
		}
		// Every axis, height included, spans the whole range.
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// With a radius of 100 the extremes must pass -95 and 95, and the mean must stay
			// within 10 of zero, so a range that is one-sided or flat on an axis fails.
			EXPECT_LT(Min[Axis], -0.95 * Radius) << Axis;
			EXPECT_GT(Max[Axis], 0.95 * Radius) << Axis;
			EXPECT_NEAR(Sum[Axis] / Samples, 0.0, 0.1 * Radius) << Axis;
		}
		// A cube, not a ball: its corners (1 - pi / 6, about 48 % of it) lie outside the sphere.
		EXPECT_GT(OutsideSphere, Samples * 40 / 100);
		// About 1906 of the 4000 points are expected outside the sphere, and the bounds allow 1601
		// to 2239. Points drawn from a ball would give none.
		EXPECT_LT(OutsideSphere, Samples * 56 / 100);

		// No range: the point itself.
		EXPECT_EQ(UKestruneAIFunctionLibrary::GetRandomPointInRange(Center, 0.f), Center);
	}

	// IsConsideredOpenArea ---------------------------------------------------------------------------

	TEST(AIFunctionLibrary, IsConsideredOpenAreaFromFiveDirections)
	{
		// The threshold lies between 4 and 5 directions. Zero and a negative count are simply
		// below it.
		const std::pair<int32, bool> Cases[] = {{0, false}, {4, false}, {5, true}, {8, true}, {-1, false}};
		for (const auto& [Directions, bOpen] : Cases)
		{
			EXPECT_EQ(UKestruneAIFunctionLibrary::IsConsideredOpenArea(Directions), bOpen) << Directions;
		}
	}
}
