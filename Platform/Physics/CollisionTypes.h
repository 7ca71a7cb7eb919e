// Collision channels, responses, enable modes and mobility, plus the per-channel response container.
// Provides: ECollisionChannel (object types and trace channels share one numbering, 33 = ECC_MAX marks
// "no channel"), ECollisionResponse, ECollisionEnabled, EComponentMobility, EQueryMobilityType,
// FCollisionResponseContainer.
// Leaves out: channel display names and per-project channel renaming (channels are named in
// Config/DefaultEngine.ini only for profile parsing).
#pragma once

#include "Core/CoreTypes.h"

enum ECollisionChannel : uint8
{
	ECC_WorldStatic = 0,
	ECC_WorldDynamic = 1,
	ECC_Pawn = 2,
	ECC_Visibility = 3,
	ECC_Camera = 4,
	ECC_PhysicsBody = 5,
	ECC_Vehicle = 6,
	ECC_Destructible = 7,
	ECC_EngineTraceChannel1 = 8,
	ECC_EngineTraceChannel2 = 9,
	ECC_EngineTraceChannel3 = 10,
	ECC_EngineTraceChannel4 = 11,
	ECC_EngineTraceChannel5 = 12,
	ECC_EngineTraceChannel6 = 13,
	ECC_GameTraceChannel1 = 14,
	ECC_GameTraceChannel2 = 15,
	ECC_GameTraceChannel3 = 16,
	ECC_GameTraceChannel4 = 17,
	ECC_GameTraceChannel5 = 18,
	ECC_GameTraceChannel6 = 19,
	ECC_GameTraceChannel7 = 20,
	ECC_GameTraceChannel8 = 21,
	ECC_GameTraceChannel9 = 22,
	ECC_GameTraceChannel10 = 23,
	ECC_GameTraceChannel11 = 24,
	ECC_GameTraceChannel12 = 25,
	ECC_GameTraceChannel13 = 26,
	ECC_GameTraceChannel14 = 27,
	ECC_GameTraceChannel15 = 28,
	ECC_GameTraceChannel16 = 29,
	ECC_GameTraceChannel17 = 30,
	ECC_GameTraceChannel18 = 31,
	ECC_OverlapAll_Deprecated = 32,
	ECC_MAX = 33,
};

/** Script-facing trace channel index: the trace-type channels (Visibility, Camera, then the configured
 *  trace channels) in order. Converted to a channel by UCollisionProfile::ConvertToCollisionChannel. */
enum ETraceTypeQuery : uint8
{
	TraceTypeQuery1 = 0,
	TraceTypeQuery_MAX = 32,
};

/** Script-facing object type index: the object channels (WorldStatic, WorldDynamic, Pawn, PhysicsBody,
 *  Vehicle, Destructible, then the configured object channels) in order. */
enum EObjectTypeQuery : uint8
{
	ObjectTypeQuery1 = 0,
	ObjectTypeQuery_MAX = 32,
};

/** Number of channels a response container holds (every channel below ECC_OverlapAll_Deprecated). */
inline constexpr int32 KESTRUNE_NUM_COLLISION_CHANNELS = 32;

enum ECollisionResponse : uint8
{
	ECR_Ignore = 0,
	ECR_Overlap = 1,
	ECR_Block = 2,
	ECR_MAX = 3,
};

namespace ECollisionEnabled
{
enum Type : uint8
{
	NoCollision,
	QueryOnly,
	PhysicsOnly,
	QueryAndPhysics,
	ProbeOnly,
	QueryAndProbe,
};

/** True when scene queries see a body with this setting. */
inline bool IsQueryEnabled(Type Value) { return Value == QueryOnly || Value == QueryAndPhysics || Value == QueryAndProbe; }
} // namespace ECollisionEnabled

namespace EComponentMobility
{
enum Type : uint8
{
	Static,
	Stationary,
	Movable,
};
}

/** Mobility filter of a query: Static sees only static bodies, Dynamic only stationary and movable ones. */
enum class EQueryMobilityType : uint8
{
	Any,
	Static,
	Dynamic,
};

/** One response per channel. Defaults to block on every channel, as the engine's default container. */
struct FCollisionResponseContainer
{
	uint8 EnumArray[KESTRUNE_NUM_COLLISION_CHANNELS];

	FCollisionResponseContainer() { SetAllChannels(ECR_Block); }
	explicit FCollisionResponseContainer(ECollisionResponse DefaultResponse) { SetAllChannels(DefaultResponse); }

	/** Returns true when the response changed. Channels outside the container are ignored. */
	bool SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse)
	{
		if (Channel >= KESTRUNE_NUM_COLLISION_CHANNELS)
		{
			return false;
		}
		const bool bChanged = EnumArray[Channel] != NewResponse;
		EnumArray[Channel] = NewResponse;
		return bChanged;
	}

	bool SetAllChannels(ECollisionResponse NewResponse)
	{
		bool bChanged = false;
		for (uint8& Value : EnumArray)
		{
			bChanged |= Value != NewResponse;
			Value = NewResponse;
		}
		return bChanged;
	}

	/** Replaces every channel that currently has OldResponse. */
	bool ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse)
	{
		bool bChanged = false;
		for (uint8& Value : EnumArray)
		{
			if (Value == OldResponse && Value != NewResponse)
			{
				Value = NewResponse;
				bChanged = true;
			}
		}
		return bChanged;
	}

	/** Channels outside the container (ECC_MAX and above) are ignored by everything. */
	ECollisionResponse GetResponse(ECollisionChannel Channel) const
	{
		return Channel < KESTRUNE_NUM_COLLISION_CHANNELS ? static_cast<ECollisionResponse>(EnumArray[Channel]) : ECR_Ignore;
	}

	bool operator==(const FCollisionResponseContainer& Other) const
	{
		for (int32 Index = 0; Index < KESTRUNE_NUM_COLLISION_CHANNELS; ++Index)
		{
			if (EnumArray[Index] != Other.EnumArray[Index])
			{
				return false;
			}
		}
		return true;
	}

	/** The smaller of the two responses on every channel. */
	static FCollisionResponseContainer CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
	{
		FCollisionResponseContainer Result;
		for (int32 Index = 0; Index < KESTRUNE_NUM_COLLISION_CHANNELS; ++Index)
		{
			Result.EnumArray[Index] = A.EnumArray[Index] < B.EnumArray[Index] ? A.EnumArray[Index] : B.EnumArray[Index];
		}
		return Result;
	}

	static const FCollisionResponseContainer& GetDefaultResponseContainer()
	{
		static const FCollisionResponseContainer Default;
		return Default;
	}
};
