/*
 * Registers a creation listener from the default object of each concrete extension class; the
 * listener then gives a cheat manager one extension of that class.
 */
#include "GXCheatManagerExtensions/GX_CheatManagerExtension.h"

#include "Object/UObject/Class.h"

KCLASS_DEFINE(UGX_CheatManagerExtension, KCLASS_FLAGS(CLASS_Abstract))

void UGX_CheatManagerExtension::PostInitProperties()
{
	Super::PostInitProperties();
	UClass* ExtensionClass = GetClass();
	// The extensions made by the lambda below run this method too; without the default-object test
	// each would register a further listener.
	if (!HasAnyFlags(RF_ClassDefaultObject) || ExtensionClass->HasAnyClassFlags(CLASS_Abstract))
	{
		return;
	}
	// Default objects live as long as the program, and so does this registration.
	UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda(
		[ExtensionClass](UCheatManager* CheatManager)
		{
			// Classes are compared exactly, so an extension of a derived class does not stop this
			// one from being added.
			if (!IsValid(CheatManager) || CheatManager->GetCheatManagerExtensions().ContainsByPredicate(
											 [ExtensionClass](const UCheatManagerExtension* Extension) { return Extension->GetClass() == ExtensionClass; }))
			{
				return;
			}
			CheatManager->AddCheatManagerExtension(NewObject<UCheatManagerExtension>(CheatManager, ExtensionClass));
		}));
}
