/*
 * Copies an object by writing its reflected properties to JSON and reading them back into a new
 * object of the same class.
 */
#include "Object/UObject/ObjectDuplication.h"

#include "Core/Logging/Log.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/UObjectGlobals.h"

UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName, bool bDuplicateForPIE)
{
	if (!IsValid(SourceObject))
	{
		return nullptr;
	}
	// Must come before ObjectToJson, so the JSON holds whatever state the source prepares here.
	const_cast<UObject*>(SourceObject)->PreDuplicate();
	UObject* Copy = NewObject<UObject>(DestOuter, SourceObject->GetClass(), DestName);
	if (!Copy)
	{
		return nullptr;
	}
	FPropertyJsonOptions Options;
	Options.SkipFlags = CPF_Transient;
	FString Error;
	if (!FPropertyJson::JsonToObject(FPropertyJson::ObjectToJson(SourceObject, Options), Copy, &Error))
	{
		UE_LOG(LogTemp, Error, TEXT("Duplicating %s: %s"), *SourceObject->GetPathName(), *Error);
		// The copy may be partly filled by now, so it is given up.
		Copy->MarkAsGarbage();
		return nullptr;
	}
	Copy->PostDuplicate(bDuplicateForPIE);
	return Copy;
}
