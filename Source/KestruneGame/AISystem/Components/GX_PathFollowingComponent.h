// UGX_PathFollowingComponent: the engine's path-following component with its block-detection settings
// open to scripts and a script hook on each frame's move. Its FollowPathSegment steers path moves by
// the horizontal direction to the segment's end (a target straight above or below gives no input),
// slowed inside the braking distance of the path's end; other movement gets the direct-move velocity
// that reaches the segment's end this frame (a frame of no time asks for no move). After the engine's
// post-process-move delegate, ReceivePostProcessMoveInput may change the value; what it leaves is what
// the movement component gets. Scripts add it where an AI controller follows engine paths this way.
// Game thread only.
#pragma once

#include "Engine/AI/PathFollowingComponent.h"

class UGX_PathFollowingComponent : public UPathFollowingComponent
{
	KCLASS(UGX_PathFollowingComponent, UPathFollowingComponent, KCLASS_META("BlueprintSpawnableComponent", ""),
		KCLASS_META("ClassGroupNames", "Custom"))

public:
	UGX_PathFollowingComponent();

	float GetBlockDetectionInterval() const { return BlockDetectionInterval; }
	void SetBlockDetectionInterval(float InValue) { BlockDetectionInterval = InValue; }
	// The sample count, as a float.
	float GetBlockDetectionSampleCount() const { return static_cast<float>(BlockDetectionSampleCount); }
	void SetBlockDetectionSampleCount(int32 InValue) { BlockDetectionSampleCount = InValue; }

	// Script event: raised every time a path segment is followed, with the move input (path moves) or
	// velocity (direct moves) the movement component is about to get; the script may change it.
	virtual void ReceivePostProcessMoveInput(FVector& InMoveInput) {}
	// Script event declared for scripts; the component itself never raises it.
	virtual bool SetVelocityDirectly() const { return false; }

	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	// The engine's segment following, with the horizontal input and the script hook below.
	void FollowPathSegment(float DeltaTime) override { Super::FollowPathSegment(DeltaTime); }
	// The horizontal unit direction from Location to Target (zero when it is nearly straight up or down).
	FVector GetPathMoveInput(const FVector& Location, const FVector& Target) const override;
	// The script hook, after the engine's delegate.
	void PostProcessMoveInput(FVector& InOutMove) override { ReceivePostProcessMoveInput(InOutMove); }
};
