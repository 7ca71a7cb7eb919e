/*
 * Converts objects and actors to JSON and back, running the registered handler of each object's
 * class on the way. SaveObject writes the flagged properties, then visits instanced subobjects,
 * then runs the object's own handler; LoadObject restores the properties, calls PostLoad and runs
 * the handlers in the opposite order. SaveActor and LoadActor apply these two to the actor and to
 * its components, which are matched by name. The functions keep no state of their own; the save
 * object is only passed through to become the outer of the handlers.
 */
#include "ZAZoraDoru/Save/GX_SaveRecord.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveLog.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

namespace
{
	constexpr const char* PropertiesKey = "Properties";
	// Components are stored beside the actor's properties, not among them, so a component's name
	// cannot collide with a property's.
	constexpr const char* ComponentsKey = "Components";

	FPropertyJsonOptions SaveGameOptions()
	{
		FPropertyJsonOptions Options;
		Options.RequiredFlags = CPF_SaveGame;
		return Options;
	}

	enum class EHandlerCall : uint8
	{
		Saved,
		Loaded,
	};

	// Runs the handler of Object's class on Record (a copy that the handler may change, written back).
	void RunHandler(EHandlerCall Call, UObject* Object, nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject)
	{
		UClass* HandlerClass = UGX_SaveSubsystem::FindSaveLoadHandlerClass(Object->GetClass());
		if (HandlerClass == nullptr)
		{
			return;
		}
		// Without a save object the handler is placed in the transient package, and its
		// GetSaveLoadObject then returns null.
		UObject* HandlerOuter = SaveLoadObject ? static_cast<UObject*>(SaveLoadObject) : static_cast<UObject*>(GetTransientPackage());
		UGX_SaveLoadHandler* Handler = NewObject<UGX_SaveLoadHandler>(HandlerOuter, HandlerClass);
		if (Handler == nullptr)
		{
			UE_LOG(LogGXSave, Error, TEXT("FGX_SaveRecord: the handler '%s' for '%s' could not be created."),
				*HandlerClass->GetName(), *Object->GetName());
			return;
		}
		// The handler works on its own copy. On save the copy replaces Record after the call, so
		// changes made through a pointer kept for later no longer count; on load it is dropped,
		// and changes to it do not reach the handlers of subobjects.
		FGX_SaveRecordPtr Shared = MakeShared<nlohmann::json>(Record);
		if (Call == EHandlerCall::Saved)
		{
			Handler->OnSaved(Object, Shared);
			if (Shared.IsValid())
			{
				Record = *Shared;
			}
		}
		else
		{
			Handler->OnLoaded(Object, Shared);
		}
		// A handler serves one call, so it is released for collection at once instead of staying
		// under its outer.
		Handler->MarkAsGarbage();
	}

	// Declared ahead because this function and VisitInstancedChild call each other, one level of
	// subobjects per round.
	void VisitInstanced(EHandlerCall Call, UObject* Object, nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject, bool bTopLevel);

	// Handlers of the instanced subobjects that Object writes inline, deepest first on save (so that
	// a parent's handler sees its children's final records), outermost first on load.
	void VisitInstancedChild(EHandlerCall Call, UObject* Child, nlohmann::json& ChildRecord, UGX_SaveLoadObject* SaveLoadObject)
	{
		if (!IsValid(Child) || !ChildRecord.is_object())
		{
			return;
		}
		// For an object with a child and a grandchild, saving runs the grandchild's handler, then
		// the child's, and SaveObject finishes with the object's own. Loading runs object, child,
		// grandchild.
		if (Call == EHandlerCall::Loaded)
		{
			RunHandler(Call, Child, ChildRecord, SaveLoadObject);
		}
		VisitInstanced(Call, Child, ChildRecord, SaveLoadObject, false);
		if (Call == EHandlerCall::Saved)
		{
			RunHandler(Call, Child, ChildRecord, SaveLoadObject);
		}
	}

	void VisitInstanced(EHandlerCall Call, UObject* Object, nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject, bool bTopLevel)
	{
		for (const FProperty* Property : Object->GetClass()->GetProperties())
		{
			// The save-game flag is required only of the top object's properties. Inside an
			// instanced subobject each property that is not transient is visited, if the record
			// has an entry for it.
			if (Property->HasAnyPropertyFlags(CPF_Transient) || (bTopLevel && !Property->HasAnyPropertyFlags(CPF_SaveGame)))
			{
				continue;
			}
			// For an array the flag may sit on the array property or on its element property; the
			// array branch below accepts either.
			const bool bInstanced = Property->HasAnyPropertyFlags(CPF_InstancedReference);
			const std::string Key = Property->GetName().ToStdString();
			auto Found = Record.find(Key);
			if (Found == Record.end())
			{
				continue;
			}
			void* Value = Property->ContainerPtrToValuePtr(static_cast<void*>(Object));
			if (Property->GetKind() == EPropertyKind::Object && bInstanced)
			{
				// The child's record is passed as a reference into the parent's, so what the
				// child's handler adds lands in the parent's record.
				VisitInstancedChild(Call, Property->GetObjectValue(Value), *Found, SaveLoadObject);
			}
			else if (Property->GetKind() == EPropertyKind::Array && Property->GetInner()
				&& Property->GetInner()->GetKind() == EPropertyKind::Object
				&& (bInstanced || Property->GetInner()->HasAnyPropertyFlags(CPF_InstancedReference)) && Found->is_array())
			{
				const int32 Num = Property->ArrayNum(Value);
				// Elements and records are paired by position up to the shorter of the two. With
				// three elements and two records, indices 0 and 1 are visited and the third
				// element is left out.
				for (int32 Index = 0; Index < Num && Index < int32(Found->size()); ++Index)
				{
					UObject* Child = Property->GetInner()->GetObjectValue(Property->ArrayElement(Value, Index));
					VisitInstancedChild(Call, Child, (*Found)[size_t(Index)], SaveLoadObject);
				}
			}
		}
	}
}

bool FGX_SaveRecord::HasSaveData(const UObject* Object)
{
	if (Object == nullptr)
	{
		return false;
	}
	// A handler alone is enough, since it may add data to the record of a class that has no
	// save-game property.
	if (UGX_SaveSubsystem::FindSaveLoadHandlerClass(Object->GetClass()) != nullptr)
	{
		return true;
	}
	for (const FProperty* Property : Object->GetClass()->GetProperties())
	{
		if (Property->HasAnyPropertyFlags(CPF_SaveGame) && !Property->HasAnyPropertyFlags(CPF_Transient))
		{
			return true;
		}
	}
	return false;
}

nlohmann::json FGX_SaveRecord::SaveObject(UObject* Object, UGX_SaveLoadObject* SaveLoadObject)
{
	if (!IsValid(Object))
	{
		return nlohmann::json::object();
	}
	nlohmann::json Record = FPropertyJson::ObjectToJson(Object, SaveGameOptions());
	// The steps below look up keys and let handlers add to the record, so it must be an object.
	if (!Record.is_object())
	{
		Record = nlohmann::json::object();
	}
	// Subobjects come before the object's own handler, which is then given a record that already
	// contains their additions.
	VisitInstanced(EHandlerCall::Saved, Object, Record, SaveLoadObject, true);
	RunHandler(EHandlerCall::Saved, Object, Record, SaveLoadObject);
	return Record;
}

bool FGX_SaveRecord::LoadObject(UObject* Object, const nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject, FString* OutError)
{
	if (!IsValid(Object))
	{
		if (OutError)
		{
			*OutError = TEXT("no object to load into");
		}
		return false;
	}
	FString Error;
	if (!FPropertyJson::JsonToObject(Record, Object, &Error, SaveGameOptions()))
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("%s: %s"), *Object->GetName(), *Error);
		}
		return false;
	}
	Object->PostLoad();
	// RunHandler and VisitInstanced take a record they can modify, so they get a copy and the
	// caller's record stays as it was.
	nlohmann::json Working = Record;
	RunHandler(EHandlerCall::Loaded, Object, Working, SaveLoadObject);
	VisitInstanced(EHandlerCall::Loaded, Object, Working, SaveLoadObject, true);
	return true;
}

nlohmann::json FGX_SaveRecord::SaveActor(AActor* Actor, UGX_SaveLoadObject* SaveLoadObject)
{
	nlohmann::json Record = nlohmann::json::object();
	if (!IsValid(Actor))
	{
		return Record;
	}
	// Written for the actor in any case, whereas a component gets an entry only if HasSaveData
	// finds something to save.
	Record[PropertiesKey] = SaveObject(Actor, SaveLoadObject);
	nlohmann::json Components = nlohmann::json::object();
	for (UActorComponent* Component : Actor->GetComponents())
	{
		if (IsValid(Component) && HasSaveData(Component))
		{
			// The name is the only link back to the component, so it must be the same when the
			// actor is loaded.
			Components[Component->GetName().ToStdString()] = SaveObject(Component, SaveLoadObject);
		}
	}
	Record[ComponentsKey] = std::move(Components);
	return Record;
}

bool FGX_SaveRecord::LoadActor(AActor* Actor, const nlohmann::json& Record, UGX_SaveLoadObject* SaveLoadObject, FString* OutError)
{
	if (!IsValid(Actor))
	{
		if (OutError)
		{
			*OutError = TEXT("no actor to load into");
		}
		return false;
	}
	if (!Record.is_object())
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("%s: the actor record is not an object"), *Actor->GetName());
		}
		return false;
	}
	// A refused part does not end the load. The flag remembers it while the remaining parts are
	// still restored.
	bool bAllLoaded = true;
	if (auto Properties = Record.find(PropertiesKey); Properties != Record.end())
	{
		bAllLoaded &= LoadObject(Actor, *Properties, SaveLoadObject, OutError);
	}
	auto Components = Record.find(ComponentsKey);
	if (Components == Record.end() || !Components->is_object())
	{
		return bAllLoaded;
	}
	// The loop follows the record, in the order of its keys, not the actor's component list. A
	// component without an entry keeps its current state.
	for (auto Entry = Components->begin(); Entry != Components->end(); ++Entry)
	{
		const FString ComponentName(Entry.key());
		UActorComponent* Match = nullptr;
		// Searched afresh for each entry, so components added or destroyed by the PostLoad or
		// handler of an earlier part are taken into account.
		for (UActorComponent* Component : Actor->GetComponents())
		{
			if (IsValid(Component) && Component->GetName() == ComponentName)
			{
				Match = Component;
				break;
			}
		}
		if (Match == nullptr)
		{
			UE_LOG(LogGXSave, Warning, TEXT("FGX_SaveRecord::LoadActor: %s has no component '%s' any more; its record is skipped."),
				*Actor->GetName(), *ComponentName);
			continue;
		}
		FString ComponentError;
		if (!LoadObject(Match, Entry.value(), SaveLoadObject, &ComponentError))
		{
			bAllLoaded = false;
			// Each later failure overwrites the text, so the caller gets the last one. LoadObject
			// already starts its message with the component's name: for 'Hinge' on 'Door' the
			// result begins with 'Door.Hinge: '.
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("%s.%s"), *Actor->GetName(), *ComponentError);
			}
		}
	}
	return bAllLoaded;
}
