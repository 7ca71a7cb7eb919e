/*
 * Turns the engine enums into fixed text and defines the shared attachment and detachment rule
 * presets. The LexToString overloads return string literals, so the caller frees nothing and may
 * keep the pointer. A value without a case gets an "Invalid" text instead of failing.
 */
#include "Engine/Engine/EngineTypes.h"

const TCHAR* LexToString(ENetMode NetMode)
{
	switch (NetMode)
	{
	case NM_Standalone: return TEXT("Standalone");
	case NM_DedicatedServer: return TEXT("DedicatedServer");
	case NM_ListenServer: return TEXT("ListenServer");
	case NM_Client: return TEXT("Client");
	// Also reached by NM_MAX, which is a count and not a mode.
	default: return TEXT("Invalid");
	}
}

const TCHAR* LexToString(EWorldType::Type WorldType)
{
	switch (WorldType)
	{
	case EWorldType::None: return TEXT("None");
	case EWorldType::Game: return TEXT("Game");
	case EWorldType::Editor: return TEXT("Editor");
	case EWorldType::PIE: return TEXT("PIE");
	case EWorldType::EditorPreview: return TEXT("EditorPreview");
	case EWorldType::GamePreview: return TEXT("GamePreview");
	case EWorldType::GameRPC: return TEXT("GameRPC");
	case EWorldType::Inactive: return TEXT("Inactive");
	default: return TEXT("Invalid");
	}
}

const TCHAR* LexToString(ETickingGroup TickGroup)
{
	switch (TickGroup)
	{
	case TG_PrePhysics: return TEXT("TG_PrePhysics");
	case TG_StartPhysics: return TEXT("TG_StartPhysics");
	case TG_DuringPhysics: return TEXT("TG_DuringPhysics");
	case TG_EndPhysics: return TEXT("TG_EndPhysics");
	case TG_PostPhysics: return TEXT("TG_PostPhysics");
	case TG_PostUpdateWork: return TEXT("TG_PostUpdateWork");
	case TG_LastDemotable: return TEXT("TG_LastDemotable");
	default: return TEXT("TG_Invalid");
	}
}

// The two-argument constructor gives location, rotation and scale the same rule; the last argument
// leaves bodies unwelded.
const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform(EAttachmentRule::KeepRelative, false);
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform(EAttachmentRule::KeepWorld, false);
// The rules are in the order location, rotation, scale: the child takes the target's place and
// orientation but keeps its own world scale.
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale(
	EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false);
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale(EAttachmentRule::SnapToTarget, false);

// Here the last argument is bCallModify, not welding as in the attachment presets above.
const FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform(EDetachmentRule::KeepRelative, true);
const FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform(EDetachmentRule::KeepWorld, true);
