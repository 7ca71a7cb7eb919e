/*
 * Defines the shared names and trace colours. The header's extern declarations give these const
 * objects external linkage; without them each would be private to this file.
 */
#include "KestruneGame/System/KestruneSharedConstants.h"

namespace KestruneSharedConstants
{
	const FName NAME_PreloadGameplayEffects(TEXT("PreloadGameplayEffects"));
	const FName NAME_PreloadRevelMemberActor(TEXT("PreloadRevelMemberActor"));

	const FColor TraceCircleColor = FColor::Black;
	const FColor TraceImpactNormalColor = FColor::Black;
	const FColor TraceNormalColor = FColor::Blue;
	const FColor TracePenetrationColor = FColor::White;
	const FColor TraceHitComponentColor = FColor::Red;
	const FColor TraceStartPenetratingColor = FColor::Magenta;
}
