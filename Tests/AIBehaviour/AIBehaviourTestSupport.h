// A scene for the AI behaviour tests: a playing world with a navigation mesh over a floor with a wall
// (and a second floor nothing reaches), characters possessed by AI controllers (with the game's
// path-following component when asked), and small trees built in code.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/Function.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Character.h"
#include "StateTree/StateTree.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <memory>

class UAITask_SmartObjectInteractionBase;
class UGX_PathFollowingComponent;
class USmartObjectSubsystem;
struct FSmartObjectSlotHandle;

// An AI controller whose path-following component is the game's.
class AGXPathFollowingTestController : public AAIController
{
	KCLASS_DECLARE(AGXPathFollowingTestController, AAIController)

public:
	AGXPathFollowingTestController();
};

namespace AIBehaviourTest
{
	constexpr float Frame = 1.f / 30.f;

	// Floor A: X, Y in [-1500, 1500] at Z = 0, a wall along X at Y = 0 from X = -200 to 200 (300 high).
	// Floor B: X in [1700, 2300], Y in [-300, 300]: reachable from nowhere.
	class FScene
	{
	public:
		explicit FScene(bool bBuildNavigation = true);
		~FScene();

		UWorld* World() const { return TestWorld->Get(); }
		// A character with its feet at Feet, possessed by a new controller of ControllerClass.
		ACharacter* SpawnCharacter(const FVector& Feet, bool bUseAcceleration = true, UClass* ControllerClass = nullptr);
		AAIController* Controller() const { return LastController; }
		void Tick(int32 Frames = 1, float Seconds = Frame);
		bool TickUntil(const TFunction<bool()>& Done, int32 MaxFrames = 900);

	private:
		std::unique_ptr<FTestWorld> TestWorld;
		std::unique_ptr<FTestSceneBuilder> Builder;
		AAIController* LastController = nullptr;
	};

	FVector Feet(const ACharacter& Character);

	// A tree on the AI schema (context actor: pawn) made of States, linked.
	UStateTree* MakeTree(const TArray<FStateTreeStateDesc>& States, UClass* ContextActorClass = nullptr);
	FStateTreeTaskDesc TaskDesc(const TCHAR* Name, const TCHAR* Type, TMap<FName, FString> Values = {}, TMap<FName, FString> Bindings = {});
	// A delay task "Wait" of Duration seconds.
	FStateTreeTaskDesc WaitTaskDesc(float Duration);
	// A tree of a gameplay-interaction schema (SchemaClass) that enters Root, then Use with UseTasks;
	// the schema's actor class is ContextActorClass when one is given. Linked.
	UStateTree* MakeSlotUseTree(UClass* SchemaClass, const TArray<FStateTreeTaskDesc>& UseTasks, UClass* ContextActorClass = nullptr);
	// Adds "Succeeded", "Failed" and "Finished" to Events as the task broadcasts them (Events must outlive it).
	void RecordTaskEvents(UAITask_SmartObjectInteractionBase& Task, TArray<FString>& Events);
	// The user actor the slot's gameplay-interaction user record names (null without one).
	AActor* SlotUserActor(USmartObjectSubsystem& Subsystem, const FSmartObjectSlotHandle& SlotHandle);
}
