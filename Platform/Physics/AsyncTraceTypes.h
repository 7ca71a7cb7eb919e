// Handles and records of asynchronous traces: a request returns an FTraceHandle; the trace runs when
// the world ends its frame and its FTraceDatum can be read by handle during the next frame.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"

enum class EAsyncTraceType : uint8
{
	/** Only whether something blocks; no hit results. */
	Test,
	/** The first blocking hit. */
	Single,
	/** Touches sorted by time, then the first blocking hit. */
	Multi,
};

struct FTraceHandle
{
	/** Frame the request was made in (1-based: 0 marks an invalid handle) and its index in that frame. */
	uint32 FrameNumber = 0;
	uint32 Index = 0;

	FTraceHandle() = default;
	FTraceHandle(uint32 InFrameNumber, uint32 InIndex) : FrameNumber(InFrameNumber), Index(InIndex) {}

	bool IsValid() const { return FrameNumber != 0; }
	void Invalidate() { FrameNumber = 0; Index = 0; }
	bool operator==(const FTraceHandle& Other) const { return FrameNumber == Other.FrameNumber && Index == Other.Index; }
};

/** What was asked and, once the frame ran it, what was found. */
struct FTraceDatum
{
	TArray<FHitResult> OutHits;
	FVector Start = FVector(0.0, 0.0, 0.0);
	FVector End = FVector(0.0, 0.0, 0.0);
	FQuat Rot = FQuat::Identity;
	FCollisionShape CollisionShape;
	FCollisionQueryParams CollisionParams;
	FCollisionResponseParams ResponseParam;
	FCollisionObjectQueryParams ObjectQueryParam;
	ECollisionChannel TraceChannel = ECC_WorldStatic;
	/** Profile queries keep their profile name; the channel and responses come from it when the trace runs. */
	FName ProfileName;
	EAsyncTraceType TraceType = EAsyncTraceType::Single;
	uint32 UserData = 0;
	uint32 FrameNumber = 0;
	/** Set once the trace has run. */
	bool bIsReady = false;
};

DECLARE_DELEGATE_TwoParams(FTraceDelegate, const FTraceHandle&, FTraceDatum&);
