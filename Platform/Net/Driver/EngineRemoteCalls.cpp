/*
 * Ties four engine functions to the net layer in both directions. To send, lambdas in the engine's
 * call tables pass the target, a function record and the arguments to CallRemoteFunction. To
 * receive, the record's function pointer passes the reader to ReceiveRemoteCall with the matching
 * _Implementation. The same namespace-scope records serve both directions, so name, type and
 * reliability are stated once. Nothing is wired until RouteEngineRemoteCalls has run.
 */
#include "Net/Driver/EngineRemoteCalls.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetDriver.h"
#include "Net/RemoteCall.h"

namespace
{
	// Generic in target and arguments, so one predicate fits all four signatures; it returns true
	// whatever they are.
	constexpr auto AcceptAll = [](auto*, const auto&...) { return true; };

	// The implementation is a template argument rather than a parameter, so each instantiation is
	// a plain function whose address fits in an FRemoteFunction.
	template <auto Implementation>
	ERemoteCallResult ReceivePlayerControllerCall(UObject* Target, FNetReader& Reader, const FNetObjectMap& Objects)
	{
		return ::Kestrune::Net::ReceiveRemoteCall(Target, Implementation, AcceptAll, Reader, Objects);
	}

	const FRemoteFunction ClientSetHUDFunction{TEXT("ClientSetHUD"), ERemoteCallType::Client, true,
		&APlayerController::StaticClass, &ReceivePlayerControllerCall<&APlayerController::ClientSetHUD_Implementation>};
	const FRemoteFunction ClientRestartFunction{TEXT("ClientRestart"), ERemoteCallType::Client, true,
		&APlayerController::StaticClass, &ReceivePlayerControllerCall<&APlayerController::ClientRestart_Implementation>};
	const FRemoteFunction ClientUpdateLevelStreamingStatusFunction{TEXT("ClientUpdateLevelStreamingStatus"),
		ERemoteCallType::Client, true, &APlayerController::StaticClass,
		&ReceivePlayerControllerCall<&APlayerController::ClientUpdateLevelStreamingStatus_Implementation>};

	ERemoteCallResult ReceiveServerMoveInput(UObject* Target, FNetReader& Reader, const FNetObjectMap& Objects)
	{
		return ::Kestrune::Net::ReceiveRemoteCall(Target, &ACharacter::ServerMoveInput_Implementation, AcceptAll, Reader, Objects);
	}

	const FRemoteFunction ServerMoveInputFunction{
		TEXT("ServerMoveInput"), ERemoteCallType::Server, false, &ACharacter::StaticClass, &ReceiveServerMoveInput};

	// A dedicated server's controller that no connection owns has no machine to run the call on.
	bool HasOwningMachine(APlayerController* Controller)
	{
		UWorld* World = Controller->GetWorld();
		const UNetDriver* Driver = UNetDriver::FindForWorld(World);
		// False in one case: a server driver on a dedicated server where no open connection owns
		// the controller. FindForWorld returns null for a null world, so World is only
		// dereferenced when it is set.
		return !Driver || !Driver->IsServer() || !World->IsNetMode(NM_DedicatedServer) || Driver->GetOwningConnection(Controller);
	}

	// TArgs is deduced from the member pointer and from the arguments, so both must give exactly
	// the same types; a mismatch does not compile rather than convert.
	template <typename... TArgs>
	void SendPlayerControllerCall(APlayerController* Controller, const FRemoteFunction& Function,
		void (APlayerController::*Implementation)(TArgs...), const TArgs&... Arguments)
	{
		if (HasOwningMachine(Controller))
		{
			::Kestrune::Net::CallRemoteFunction(Controller, Function, Implementation, AcceptAll, Arguments...);
		}
	}
}

namespace Kestrune::Net
{
	void RouteEngineRemoteCalls()
	{
		// The static's initializer runs the lambda on the first call only; later driver starts
		// find it done.
		static const bool bRouted = [] {
			FRemoteFunctionRegistry::Register(&ClientSetHUDFunction);
			FRemoteFunctionRegistry::Register(&ClientRestartFunction);
			FRemoteFunctionRegistry::Register(&ClientUpdateLevelStreamingStatusFunction);
			FRemoteFunctionRegistry::Register(&ServerMoveInputFunction);
			// A server call, so it goes out directly, without the owning machine test that the
			// controller calls below pass through.
			FCharacterServerCalls::Get().MoveInput = [](ACharacter* Character, const FVector& Input, uint8 Flags, float ClientDeltaTime) {
				::Kestrune::Net::CallRemoteFunction(
					Character, ServerMoveInputFunction, &ACharacter::ServerMoveInput_Implementation, AcceptAll, Input, Flags, ClientDeltaTime);
			};
			FPlayerControllerClientCalls& Calls = FPlayerControllerClientCalls::Get();
			Calls.SetHUD = [](APlayerController* Controller, TSubclassOf<AHUD> NewHUDClass) {
				SendPlayerControllerCall(Controller, ClientSetHUDFunction, &APlayerController::ClientSetHUD_Implementation, NewHUDClass);
			};
			Calls.Restart = [](APlayerController* Controller, APawn* NewPawn) {
				SendPlayerControllerCall(Controller, ClientRestartFunction, &APlayerController::ClientRestart_Implementation, NewPawn);
			};
			Calls.UpdateLevelStreamingStatus = [](APlayerController* Controller, FName PackageName, bool bNewShouldBeLoaded,
												   bool bNewShouldBeVisible) {
				SendPlayerControllerCall(Controller, ClientUpdateLevelStreamingStatusFunction,
					&APlayerController::ClientUpdateLevelStreamingStatus_Implementation, PackageName, bNewShouldBeLoaded,
					bNewShouldBeVisible);
			};
			return true;
		}();
		(void)bRouted;
	}
}
