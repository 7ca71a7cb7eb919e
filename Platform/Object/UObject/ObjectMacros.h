// Flags of objects, classes and properties, and the replication conditions that property descriptors carry.
//
// The names follow the engine's so that gameplay code reads the same. Only the flags something in this
// program tests are listed; there are no editor, linker or cooking flags.
#pragma once

#include "Core/CoreTypes.h"

#include <type_traits>

#define KESTRUNE_ENUM_CLASS_FLAGS(Enum)                                                                      \
	inline constexpr Enum operator|(Enum A, Enum B)                                                          \
	{                                                                                                        \
		return Enum(std::underlying_type_t<Enum>(A) | std::underlying_type_t<Enum>(B));                      \
	}                                                                                                        \
	inline constexpr Enum operator&(Enum A, Enum B)                                                          \
	{                                                                                                        \
		return Enum(std::underlying_type_t<Enum>(A) & std::underlying_type_t<Enum>(B));                      \
	}                                                                                                        \
	inline constexpr Enum operator~(Enum A) { return Enum(~std::underlying_type_t<Enum>(A)); }               \
	inline constexpr Enum& operator|=(Enum& A, Enum B) { return A = A | B; }                                 \
	inline constexpr Enum& operator&=(Enum& A, Enum B) { return A = A & B; }                                 \
	inline constexpr bool operator!(Enum A) { return std::underlying_type_t<Enum>(A) == 0; }

// Per-object flags. Internal state (garbage, root set) is kept apart in EInternalObjectFlags.
enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 1u << 0,
	RF_Standalone = 1u << 1,
	RF_Transactional = 1u << 2,
	RF_ClassDefaultObject = 1u << 4,
	RF_ArchetypeObject = 1u << 5,
	RF_Transient = 1u << 6,
	// Created by CreateDefaultSubobject inside its outer's constructor.
	RF_DefaultSubObject = 1u << 7,
	RF_NeedLoad = 1u << 8,
	RF_WasLoaded = 1u << 9,
	RF_BeginDestroyed = 1u << 15,
	RF_FinishDestroyed = 1u << 16,
};
inline constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B) { return EObjectFlags(uint32(A) | uint32(B)); }
inline constexpr EObjectFlags operator&(EObjectFlags A, EObjectFlags B) { return EObjectFlags(uint32(A) & uint32(B)); }
inline constexpr EObjectFlags operator~(EObjectFlags A) { return EObjectFlags(~uint32(A)); }
inline constexpr EObjectFlags& operator|=(EObjectFlags& A, EObjectFlags B) { return A = A | B; }
inline constexpr EObjectFlags& operator&=(EObjectFlags& A, EObjectFlags B) { return A = A & B; }

enum class EInternalObjectFlags : uint32
{
	None = 0,
	Garbage = 1u << 0,
	RootSet = 1u << 1,
};
KESTRUNE_ENUM_CLASS_FLAGS(EInternalObjectFlags)

enum EClassFlags : uint32
{
	CLASS_None = 0,
	// No instances may be created; the class default object still exists.
	CLASS_Abstract = 1u << 0,
	// The class reads its Config properties from its config file (see UClass::GetConfigName).
	CLASS_Config = 1u << 2,
	CLASS_Transient = 1u << 3,
	CLASS_Native = 1u << 5,
	// A content class: declared under Content/ (a class file) or given a content path by the content
	// library ("/Game/Folder/Name.Name_C"). Stands for what the engine's script classes are.
	CLASS_CompiledFromBlueprint = 1u << 18,
	CLASS_Interface = 1u << 14,
	CLASS_Deprecated = 1u << 25,
};
inline constexpr EClassFlags operator|(EClassFlags A, EClassFlags B) { return EClassFlags(uint32(A) | uint32(B)); }
inline constexpr EClassFlags operator&(EClassFlags A, EClassFlags B) { return EClassFlags(uint32(A) & uint32(B)); }
inline constexpr EClassFlags& operator|=(EClassFlags& A, EClassFlags B) { return A = A | B; }

// Property flags. The specifier each stands for in the engine's property declarations:
//   CPF_Edit                 EditAnywhere (with CPF_DisableEditOnInstance: EditDefaultsOnly,
//                            with CPF_DisableEditOnTemplate: EditInstanceOnly)
//   CPF_EditConst            VisibleAnywhere / VisibleDefaultsOnly
//   CPF_BlueprintVisible     BlueprintReadWrite (with CPF_BlueprintReadOnly: BlueprintReadOnly)
//   CPF_Config               Config: read from and written to the class's config section
//   CPF_Net                  Replicated
//   CPF_RepNotify            ReplicatedUsing=Func (set together with CPF_Net by KPROPERTY_REPNOTIFY)
//   CPF_Transient            Transient: never saved, loaded or written to JSON
//   CPF_SaveGame             SaveGame: part of save records
//   CPF_InstancedReference   Instanced: the object is owned by the referencing object and is written inline
//   CPF_EditorOnly           data that only editors use; kept in memory, skipped by saving
//   CPF_RequiredReference    (ours) an object reference read from JSON must resolve: a path that names
//                            nothing is an error instead of an empty reference
enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 1ull << 0,
	CPF_ConstParm = 1ull << 1,
	CPF_BlueprintVisible = 1ull << 2,
	CPF_BlueprintReadOnly = 1ull << 4,
	CPF_Net = 1ull << 5,
	CPF_Config = 1ull << 14,
	CPF_DisableEditOnInstance = 1ull << 16,
	CPF_EditConst = 1ull << 17,
	CPF_GlobalConfig = 1ull << 18,
	CPF_InstancedReference = 1ull << 19,
	CPF_Transient = 1ull << 13,
	CPF_SaveGame = 1ull << 24,
	CPF_RepNotify = 1ull << 26,
	CPF_Interp = 1ull << 27,
	CPF_NonTransactional = 1ull << 28,
	CPF_EditorOnly = 1ull << 29,
	CPF_DisableEditOnTemplate = 1ull << 35,
	CPF_RepSkip = 1ull << 37,
	CPF_SkipSerialization = 1ull << 48,
	CPF_RequiredReference = 1ull << 52,
};
inline constexpr EPropertyFlags operator|(EPropertyFlags A, EPropertyFlags B) { return EPropertyFlags(uint64(A) | uint64(B)); }
inline constexpr EPropertyFlags operator&(EPropertyFlags A, EPropertyFlags B) { return EPropertyFlags(uint64(A) & uint64(B)); }
inline constexpr EPropertyFlags operator~(EPropertyFlags A) { return EPropertyFlags(~uint64(A)); }
inline constexpr EPropertyFlags& operator|=(EPropertyFlags& A, EPropertyFlags B) { return A = A | B; }
inline constexpr EPropertyFlags& operator&=(EPropertyFlags& A, EPropertyFlags B) { return A = A & B; }

// When a replicated property is sent to a connection (the net driver decides; descriptors only carry it).
enum ELifetimeCondition : uint8
{
	COND_None = 0,
	COND_InitialOnly = 1,
	COND_OwnerOnly = 2,
	COND_SkipOwner = 3,
	COND_SimulatedOnly = 4,
	COND_AutonomousOnly = 5,
	COND_SimulatedOrPhysics = 6,
	COND_InitialOrOwner = 7,
	COND_Custom = 8,
	COND_ReplayOrOwner = 9,
	COND_ReplayOnly = 10,
	COND_SimulatedOnlyNoReplay = 11,
	COND_SimulatedOrPhysicsNoReplay = 12,
	COND_SkipReplay = 13,
	COND_Dynamic = 14,
	COND_Never = 15,
	COND_Max = 16,
};

// Whether a rep-notify runs only when the received value differs from the local one, or on every receipt.
enum ELifetimeRepNotifyCondition : uint8
{
	REPNOTIFY_OnChanged = 0,
	REPNOTIFY_Always = 1,
};
