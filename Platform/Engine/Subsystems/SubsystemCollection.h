// The subsystems of one owner. Initialize creates one instance of every registered, non-abstract
// class derived from the collection's base class whose class default object answers
// ShouldCreateSubsystem(Owner) with true, in class registration order (dependencies first, through
// InitializeDependency), and Deinitialize tears them down in the reverse order.
//
// Lookup by class returns an instance of exactly that class when there is one, else the first
// instance of a class derived from it.
//
// Classes are found through the object layer's class registry: a subsystem class takes part once
// its StaticClass() has been called (the module's start-up walks its class list).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Engine/Subsystems/Subsystem.h"

class UClass;
class UObject;

class FSubsystemCollectionBase
{
public:
	FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
	FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;
	virtual ~FSubsystemCollectionBase() = default;

	// Creates the subsystems of Owner. Calling it twice does nothing.
	void Initialize(UObject* Owner);
	// Deinitialises every subsystem (last initialised first) and forgets them.
	void Deinitialize();
	bool IsInitialized() const { return Outer != nullptr; }

	// From a subsystem's Initialize: makes sure the subsystem of SubsystemClass exists and is
	// initialised, and returns it (null when that class may not be created for this owner).
	USubsystem* InitializeDependency(UClass* SubsystemClass);
	template <class T>
	T* InitializeDependency()
	{
		return static_cast<T*>(InitializeDependency(T::StaticClass()));
	}

	// Creates and initialises a subsystem of SubsystemClass, whatever its ShouldCreateSubsystem
	// answers. An existing instance of exactly that class is returned instead. Null when the class is
	// abstract or not derived from the collection's base class, or when the collection is not
	// initialised.
	USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);

	USubsystem* GetSubsystemInternal(UClass* SubsystemClass) const;
	TArray<USubsystem*> GetSubsystemArray(UClass* SubsystemClass) const;
	// Every subsystem of class T or a class derived from it, in initialisation order.
	template <class T>
	TArray<T*> GetSubsystemArrayCopy() const
	{
		TArray<T*> Result;
		for (USubsystem* Subsystem : GetSubsystemArray(T::StaticClass()))
		{
			Result.Add(static_cast<T*>(Subsystem));
		}
		return Result;
	}
	const TArray<USubsystem*>& GetAllSubsystems() const { return Subsystems; }
	UObject* GetOuter() const { return Outer; }

protected:
	explicit FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType) {}
	// The class of the subsystems this collection holds (resolved lazily: StaticClass may not be
	// usable during static initialisation).
	virtual UClass* GetBaseType() const { return BaseType; }

private:
	USubsystem* CreateSubsystem(UClass* SubsystemClass, bool bRespectShouldCreate);
	bool CanHold(const UClass* SubsystemClass) const;

	UClass* BaseType = nullptr;
	UObject* Outer = nullptr;
	TArray<USubsystem*> Subsystems;
	TArray<UClass*> ClassesInProgress;
	bool bPopulating = false;
};

template <typename TBaseType>
class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
	FSubsystemCollection() : FSubsystemCollectionBase(nullptr) {}

	template <class T>
	T* GetSubsystem() const
	{
		static_assert(std::is_base_of_v<TBaseType, T>, "T is not a subsystem of this collection's kind");
		return static_cast<T*>(GetSubsystemInternal(T::StaticClass()));
	}

protected:
	UClass* GetBaseType() const override { return TBaseType::StaticClass(); }
};
