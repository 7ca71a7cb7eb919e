// UStateTreeComponent: a brain component that runs a state tree for its owner.
//
// It holds the tree reference (tree, parameter values, overridden parameter ids). StartLogic builds an
// execution context, fills it through SetContextRequirements (the context data its schema names and
// the external-data callback) and starts the tree with the reference's parameters; each tick it
// ticks the tree while it runs, and stops running once the tree ends (the run status stays
// readable). Pause and resume hold and release the ticks; StopLogic stops the tree. With
// bStartLogicAutomatically (the default) the logic starts at BeginPlay. A refused tree, or context
// that cannot be filled, is logged and nothing runs.
// The default context: "Actor" is the owner (or, for AI schemas, the AI controller's pawn when the
// owner is the controller) when it is of the schema's context actor class; "AIController" is the AI
// owner. External data: world subsystems of the owner's world, components of the owner (or pawn),
// and actors (pawn or controller classes from the AI owner, other actor classes the owner).
// Game thread only.
#pragma once

#include "Engine/AI/BrainComponent.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeTypes.h"

class UStateTree;

class UStateTreeComponent : public UBrainComponent
{
	KCLASS(UStateTreeComponent, UBrainComponent, KCLASS_PACKAGE("GameplayStateTreeModule"))

public:
	UStateTreeComponent();

	// Starts the logic at BeginPlay.
	bool bStartLogicAutomatically = true;

	void SetStateTree(UStateTree* InStateTree);
	void SetStateTreeReference(const FStateTreeReference& InReference);
	[[nodiscard]] const FStateTreeReference& GetStateTreeReference() const { return StateTreeRef; }
	FStateTreeReference& GetMutableStateTreeReference() { return StateTreeRef; }

	// UBrainComponent
	void StartLogic() override;
	void RestartLogic() override;
	void StopLogic(const FString& Reason) override;
	void PauseLogic(const FString& Reason) override;
	EAILogicResuming ResumeLogic(const FString& Reason) override;
	void Cleanup() override;
	bool IsRunning() const override { return bIsRunning && !bIsPaused; }
	bool IsPaused() const override { return bIsPaused; }

	[[nodiscard]] EStateTreeRunStatus GetStateTreeRunStatus() const { return InstanceData.GetRunStatus(); }
	[[nodiscard]] const FStateTreeInstanceData& GetInstanceData() const { return InstanceData; }

	// Fills Context with what the tree needs; false when something required is missing (logged when
	// bLogErrors).
	virtual bool SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors = false);
	// The default external-data gathering (see the banner).
	virtual bool CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
		const TArray<FStateTreeExternalDataDesc>& Descs, TArray<FStateTreeDataView>& OutDataViews) const;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	FStateTreeReference StateTreeRef;
	FStateTreeInstanceData InstanceData;
	bool bIsRunning = false;

private:
	// What SetContextRequirements worked out, kept while the same objects (of the same classes) are
	// involved, so a tick only compares pointers: the tree's schema, whether it names "AIController",
	// how the owner leads to the AI controller, and which actor is the context actor.
	struct FContextCache
	{
		const UStateTree* Tree = nullptr;
		const class UStateTreeSchema* TreeSchema = nullptr;
		const class UStateTreeComponentSchema* Schema = nullptr;
		bool bNamesController = false;
		const AActor* Owner = nullptr;
		const UClass* OwnerClass = nullptr;
		bool bOwnerIsController = false;
		bool bOwnerIsPawn = false;
		const AAIController* AIOwner = nullptr;
		const UClass* AIOwnerClass = nullptr;
		const APawn* Pawn = nullptr;
		const UClass* PawnClass = nullptr;
		AActor* ContextActor = nullptr;
	};
	FContextCache ContextCache;

	// Bound once and handed to each context of a tree that has external data (binding it anew every
	// tick would allocate every tick).
	FOnCollectStateTreeExternalData CollectExternalDataDelegate;
};
