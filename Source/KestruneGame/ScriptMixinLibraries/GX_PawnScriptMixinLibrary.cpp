#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"

#include "Engine/GameFramework/Character.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

FTransform UGX_PawnScriptMixinLibrary::GetFeetTransform(const APawn* Pawn)
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	return UGX_CharacterFunctionLibrary::GetFeetTransform(IsValid(Character) ? Character : nullptr);
}

bool UGX_PawnScriptMixinLibrary::IsLocalPlayerController(const APawn* Pawn)
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	return IsValid(Character) && UGX_CharacterFunctionLibrary::IsLocallyControlled(Character);
}
