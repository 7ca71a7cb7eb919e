/*
 * Creates, orders and tears down the subsystems of one owner. Initialize walks the registered
 * classes and hands the fitting ones to CreateSubsystem, where the dependency and by-hand entry
 * points also end, so a class gets one instance whichever path asks first. The Subsystems list is
 * kept in order of finished initialisation and Deinitialize walks it backwards. Outer doubles as
 * the initialised flag: while it is null, the creation entry points return null.
 */
#include "Engine/Subsystems/SubsystemCollection.h"

#include "Engine/Engine/EngineLog.h"
#include "Object/UObject/Object.h"

bool FSubsystemCollectionBase::CanHold(const UClass* SubsystemClass) const
{
	UClass* Base = GetBaseType();
	return SubsystemClass && Base && SubsystemClass->IsChildOf(Base) && !SubsystemClass->HasAnyClassFlags(CLASS_Abstract);
}

void FSubsystemCollectionBase::Initialize(UObject* Owner)
{
	if (Outer || !Owner)
	{
		return;
	}
	Outer = Owner;
	bPopulating = true;
	TArray<UClass*> Classes;
	GetDerivedClasses(GetBaseType(), Classes, true);
	for (UClass* Class : Classes)
	{
		if (CanHold(Class))
		{
			// A class already created as a dependency of an earlier one is found again here, not
			// created twice.
			CreateSubsystem(Class, true);
		}
	}
	bPopulating = false;
}

void FSubsystemCollectionBase::Deinitialize()
{
	if (!Outer)
	{
		return;
	}
	// Last created first, so that a subsystem outlives the ones that depend on it.
	const TArray<USubsystem*> ToDeinitialize = Subsystems;
	// Walks the copy, so a Deinitialize that touches the collection cannot disturb the loop;
	// lookups still find the subsystems until the Reset below.
	for (int32 Index = ToDeinitialize.Num() - 1; Index >= 0; --Index)
	{
		USubsystem* Subsystem = ToDeinitialize[Index];
		if (Subsystem && Subsystem->bInitialized)
		{
			Subsystem->Deinitialize();
			Subsystem->bInitialized = false;
		}
		if (Subsystem)
		{
			Subsystem->MarkAsGarbage();
		}
	}
	Subsystems.Reset();
	Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::CreateSubsystem(UClass* SubsystemClass, bool bRespectShouldCreate)
{
	for (USubsystem* Existing : Subsystems)
	{
		// Exact class match: an instance of a derived class does not count. An instance whose
		// Initialize is still running is already listed, so it is returned too, with IsInitialized
		// still false.
		if (Existing->GetClass() == SubsystemClass)
		{
			return Existing;
		}
	}
	if (ClassesInProgress.Contains(SubsystemClass))
	{
		UE_LOG(LogSubsystemCollection, Error, TEXT("Subsystem %s depends on itself through InitializeDependency."), *SubsystemClass->GetName());
		return nullptr;
	}
	if (bRespectShouldCreate)
	{
		const USubsystem* Default = static_cast<const USubsystem*>(SubsystemClass->GetDefaultObject());
		if (!Default || !Default->ShouldCreateSubsystem(Outer))
		{
			return nullptr;
		}
	}
	USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
	if (!Subsystem)
	{
		return nullptr;
	}
	// Listed before Initialize so that lookups from inside it (and dependants) find it.
	Subsystems.Add(Subsystem);
	ClassesInProgress.Add(SubsystemClass);
	Subsystem->Initialize(*this);
	Subsystem->bInitialized = true;
	ClassesInProgress.Remove(SubsystemClass);
	// Keep the list in order of finished initialisation: dependencies initialised from inside
	// Initialize come first, and so are deinitialised after the subsystems that need them.
	Subsystems.Remove(Subsystem);
	// Example: A's Initialize asks for B. The list goes [A], then [A, B], then [B, A] once A
	// finishes, so teardown runs A before B.
	Subsystems.Add(Subsystem);
	return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
	if (!Outer || !CanHold(SubsystemClass))
	{
		return nullptr;
	}
	if (USubsystem* Existing = GetSubsystemInternal(SubsystemClass))
	{
		// The lookup may answer with an instance of a derived class, which does not satisfy a
		// dependency on this exact class.
		if (Existing->GetClass() == SubsystemClass)
		{
			return Existing;
		}
	}
	return CreateSubsystem(SubsystemClass, true);
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
	if (!Outer)
	{
		UE_LOG(LogSubsystemCollection, Warning, TEXT("AddAndInitializeSubsystem: the collection has no owner."));
		return nullptr;
	}
	if (!CanHold(SubsystemClass))
	{
		UE_LOG(LogSubsystemCollection, Error, TEXT("AddAndInitializeSubsystem: %s is not a concrete %s."),
			SubsystemClass ? *SubsystemClass->GetName() : TEXT("None"), GetBaseType() ? *GetBaseType()->GetName() : TEXT("subsystem"));
		return nullptr;
	}
	return CreateSubsystem(SubsystemClass, false);
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(UClass* SubsystemClass) const
{
	if (!SubsystemClass)
	{
		return nullptr;
	}
	USubsystem* Derived = nullptr;
	for (USubsystem* Subsystem : Subsystems)
	{
		if (!Subsystem)
		{
			continue;
		}
		if (Subsystem->GetClass() == SubsystemClass)
		{
			return Subsystem;
		}
		// Remembers the first derived match but keeps looking, because an exact match later in the
		// list wins.
		if (!Derived && Subsystem->GetClass()->IsChildOf(SubsystemClass))
		{
			Derived = Subsystem;
		}
	}
	return Derived;
}

TArray<USubsystem*> FSubsystemCollectionBase::GetSubsystemArray(UClass* SubsystemClass) const
{
	TArray<USubsystem*> Result;
	for (USubsystem* Subsystem : Subsystems)
	{
		if (Subsystem && SubsystemClass && Subsystem->GetClass()->IsChildOf(SubsystemClass))
		{
			Result.Add(Subsystem);
		}
	}
	return Result;
}
