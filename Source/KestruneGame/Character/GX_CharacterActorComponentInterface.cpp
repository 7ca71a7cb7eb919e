#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"

#include "Core/Logging/Log.h"
#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/System/KestruneLogChannels.h"

void IGX_CharacterActorComponentInterface::CacheReferences(const UActorComponent* Component)
{
	if (!IsValid(Component) || Component->IsBeingDestroyed())
	{
		UE_LOG(LogKestrune, Error, TEXT("%s when Initializing from a component, the component was nullptr"),
			TEXT("IGX_CharacterActorComponentInterface::CacheReferences"));
		return;
	}
	CachedOwnerCharacter = Cast<AGX_CharacterBase>(Component->GetOwner());
}
