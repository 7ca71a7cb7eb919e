/*
 * Keeps the list of debug-page providers and prunes it on every tick. Entries are matched by
 * object identity, for adding as well as removing. Between an object's death and the next tick its
 * entry may still be listed, so readers get a filtered copy rather than the list itself.
 */
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"

void UKestruneDebugMenuSubsystem::AddDebugMenuInterface(const TScriptInterface<IKestruneDebugMenu>& DebugMenu)
{
	UObject* Object = DebugMenu.GetObject();
	IKestruneDebugMenu* Interface = DebugMenu.GetInterface();
	if (Object == nullptr || Interface == nullptr)
	{
		return;
	}
	// Get(true) also resolves an object already marked for destruction, so such a provider still
	// matches its own entry.
	const bool bAlreadyRegistered = DebugDataInterfaces.ContainsByPredicate(
		[Object](const FRegisteredProvider& Entry) { return Entry.Object.Get(true) == Object; });
	if (!bAlreadyRegistered)
	{
		DebugDataInterfaces.Add(FRegisteredProvider{TWeakObjectPtr<UObject>(Object), Interface});
	}
}

void UKestruneDebugMenuSubsystem::RemoveDebugMenuInterface(const TScriptInterface<IKestruneDebugMenu>& DebugMenu)
{
	UObject* Object = DebugMenu.GetObject();
	DebugDataInterfaces.RemoveAll([Object](const FRegisteredProvider& Entry) { return Entry.Object.Get(true) == Object; });
}

TArray<TScriptInterface<IKestruneDebugMenu>> UKestruneDebugMenuSubsystem::GetDebugDataInterfaces() const
{
	TArray<TScriptInterface<IKestruneDebugMenu>> Result;
	Result.Reserve(DebugDataInterfaces.Num());
	for (const FRegisteredProvider& Entry : DebugDataInterfaces)
	{
		if (UObject* Object = Entry.Object.Get())
		{
			// The interface is derived again from the live object; the stored pointer is not
			// handed out.
			Result.Add(TScriptInterface<IKestruneDebugMenu>(Object));
		}
	}
	return Result;
}

void UKestruneDebugMenuSubsystem::RemoveInvalidInterfaces()
{
	// Index advances only past kept entries, since RemoveAt moves the next one into the freed
	// slot: in [A, dead, C], removing index 1 puts C at 1, which is examined next.
	for (int32 Index = 0; Index < DebugDataInterfaces.Num();)
	{
		const FRegisteredProvider& Entry = DebugDataInterfaces[Index];
		if (Entry.Interface != nullptr && Entry.Object.IsValid())
		{
			++Index;
			continue;
		}
		DebugDataInterfaces.RemoveAt(Index);
		// Runs after the removal, so the listener already sees the shorter list. Entry must not be
		// used past RemoveAt.
		OnDebugMenuInterfaceInvalid.ExecuteIfBound();
	}
}

void UKestruneDebugMenuSubsystem::Tick(float DeltaTime)
{
	RemoveInvalidInterfaces();
}

ETickableTickType UKestruneDebugMenuSubsystem::GetTickableTickType() const
{
	// The class default object never ticks.
	return IsTemplate() ? ETickableTickType::Never : ETickableTickType::Conditional;
}

bool UKestruneDebugMenuSubsystem::IsTickable() const
{
	return IsInitialized();
}
