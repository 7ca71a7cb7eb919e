// Engine-wide enums: net mode, world type, end-play reasons, tick groups, level tick kinds and
// network roles. Only the values the game relies on; no editor-only or rendering kinds.
#pragma once

#include "Core/CoreTypes.h"

// How a world takes part in a network session.
enum ENetMode : uint8
{
	NM_Standalone,
	NM_DedicatedServer,
	NM_ListenServer,
	NM_Client,
	NM_MAX,
};

namespace EWorldType
{
	enum Type : uint8
	{
		None,
		Game,
		Editor,
		PIE,
		EditorPreview,
		GamePreview,
		GameRPC,
		Inactive,
	};
}

namespace EEndPlayReason
{
	enum Type : uint8
	{
		// The actor or component was destroyed explicitly.
		Destroyed,
		// The world is being replaced by another (travel).
		LevelTransition,
		// A play-in-editor session ended.
		EndPlayInEditor,
		// The owning level was unloaded.
		RemovedFromWorld,
		// The application is shutting down.
		Quit,
	};
}

// Tick groups run in this order within a frame.
enum ETickingGroup : uint8
{
	TG_PrePhysics,
	TG_StartPhysics,
	TG_DuringPhysics,
	TG_EndPhysics,
	TG_PostPhysics,
	TG_PostUpdateWork,
	TG_LastDemotable,
	TG_MAX,
};

enum ELevelTick : uint8
{
	// Only time advances (no actor ticks).
	LEVELTICK_TimeOnly = 0,
	LEVELTICK_ViewportsOnly = 1,
	// A full frame.
	LEVELTICK_All = 2,
	// The world is paused: only functions that tick when paused run.
	LEVELTICK_PauseTick = 3,
};

// Network role of an actor on this machine. Without a net layer every actor is its own authority.
enum ENetRole : uint8
{
	ROLE_None,
	ROLE_SimulatedProxy,
	ROLE_AutonomousProxy,
	ROLE_Authority,
	ROLE_MAX,
};

const TCHAR* LexToString(ENetMode NetMode);
const TCHAR* LexToString(EWorldType::Type WorldType);
const TCHAR* LexToString(ETickingGroup TickGroup);

// How a move treats physics state: a teleport resets velocities instead of sweeping.
enum class ETeleportType : uint8
{
	None,
	TeleportPhysics,
	ResetPhysics,
};

enum class EUpdateTransformFlags : int32
{
	None = 0x0,
	SkipPhysicsUpdate = 0x1,
	PropagateFromParent = 0x2,
	OnlyUpdateIfUsingSocket = 0x4,
};

inline constexpr EUpdateTransformFlags operator|(EUpdateTransformFlags A, EUpdateTransformFlags B)
{
	return EUpdateTransformFlags(int32(A) | int32(B));
}
inline constexpr EUpdateTransformFlags operator&(EUpdateTransformFlags A, EUpdateTransformFlags B)
{
	return EUpdateTransformFlags(int32(A) & int32(B));
}

// How each part of a transform is treated when attaching.
enum class EAttachmentRule : uint8
{
	KeepRelative,
	KeepWorld,
	SnapToTarget,
};

struct FAttachmentTransformRules
{
	EAttachmentRule LocationRule;
	EAttachmentRule RotationRule;
	EAttachmentRule ScaleRule;
	bool bWeldSimulatedBodies;

	FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeldSimulatedBodies)
		: LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeldSimulatedBodies)
	{
	}
	FAttachmentTransformRules(EAttachmentRule InLocationRule, EAttachmentRule InRotationRule, EAttachmentRule InScaleRule,
		bool bInWeldSimulatedBodies)
		: LocationRule(InLocationRule), RotationRule(InRotationRule), ScaleRule(InScaleRule), bWeldSimulatedBodies(bInWeldSimulatedBodies)
	{
	}

	static const FAttachmentTransformRules KeepRelativeTransform;
	static const FAttachmentTransformRules KeepWorldTransform;
	static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
	static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

enum class EDetachmentRule : uint8
{
	KeepRelative,
	KeepWorld,
};

struct FDetachmentTransformRules
{
	EDetachmentRule LocationRule;
	EDetachmentRule RotationRule;
	EDetachmentRule ScaleRule;
	bool bCallModify;

	FDetachmentTransformRules(EDetachmentRule InRule, bool bInCallModify)
		: LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bCallModify(bInCallModify)
	{
	}

	static const FDetachmentTransformRules KeepRelativeTransform;
	static const FDetachmentTransformRules KeepWorldTransform;
};
