/*
 * Checks a pawn, narrows it to the character class where needed, and forwards to the pawn or the
 * character library.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"

#include "Engine/GameFramework/Character.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

namespace
{
	// IsValid alone is not relied on for an actor whose destruction has begun, so that state is
	// tested separately.
	bool IsUsable(const APawn* Pawn)
	{
		return IsValid(Pawn) && !Pawn->IsActorBeingDestroyed();
	}
}

FVector UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(const APawn* Pawn)
{
	FVector HeadOffset = FVector::ZeroVector;
	if (const AGX_CharacterBase* Character = IsUsable(Pawn) ? Cast<AGX_CharacterBase>(Pawn) : nullptr)
	{
		Character->GetCharacterHeadOffset(HeadOffset);
	}
	return HeadOffset;
}

FTransform UGX_PawnScriptMixinLibrary::GetFeetTransform(const APawn* Pawn)
{
	const ACharacter* Character = IsUsable(Pawn) ? Cast<ACharacter>(Pawn) : nullptr;
	// An unusable pawn or a non-character is passed on as null, leaving the fallback transform to
	// the library.
	return UGX_CharacterFunctionLibrary::GetFeetTransform(Character);
}

bool UGX_PawnScriptMixinLibrary::IsLocalPlayerController(const APawn* Pawn)
{
	const ACharacter* Character = IsUsable(Pawn) ? Cast<ACharacter>(Pawn) : nullptr;
	return Character && UGX_CharacterFunctionLibrary::IsLocallyControlled(Character);
}

void UGX_PawnScriptMixinLibrary::PawnClientRestart(APawn* Pawn)
{
	if (IsUsable(Pawn))
	{
		Pawn->PawnClientRestart();
	}
}

bool UGX_PawnScriptMixinLibrary::TryTeleportTo(APawn* Pawn, const FVector& InDestination, const FRotator& InRotation, bool IsATest, bool NoCheck)
{
	// False can mean an unusable pawn or a teleport that TeleportTo itself refused; the caller
	// cannot tell which.
	return IsUsable(Pawn) && Pawn->TeleportTo(InDestination, InRotation, IsATest, NoCheck);
}
