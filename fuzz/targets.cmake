# console_fuzz_target(<name> SOURCES <parsers and what they use, beyond the foundation>)
console_fuzz_target(transport-frames SOURCES net/KFraming.cpp)
console_fuzz_target(pembra-frame SOURCES services/KPembraMessage.cpp)
console_fuzz_target(pembra-replies SOURCES services/KPembraReplyReader.cpp services/KPembraMessage.cpp)
console_fuzz_target(calvoria-frame SOURCES services/KCalvoriaWire.cpp services/KCalvoriaMessage.cpp
  services/KCalvoriaDSPMessages.cpp services/KCalvoriaCPUMessage.cpp services/KCalvoriaCPUInfoMessages.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  definitions/KDefinitionXmlReading.cpp)
console_fuzz_target(firmware-file SOURCES discovery/KKelvanFirmware.cpp discovery/KPembraFirmware.cpp
  discovery/KFirmwareFileBootID.cpp)
console_fuzz_target(recovery-file SOURCES discovery/KKelvanFirmware.cpp discovery/KPembraRecoveryFirmware.cpp
  discovery/KFirmwareFileBootID.cpp)
console_fuzz_target(identity-element SOURCES discovery/KPembraDeviceID.cpp discovery/KGallentaDeviceID.cpp
  discovery/KDanteDeviceID.cpp discovery/KVarlinkDeviceID.cpp)
console_fuzz_target(ctl-received-text)
console_fuzz_target(ctl-text-box SOURCES ui/controlviews/KCTLTextBoxConversions.cpp)
console_fuzz_target(font-collection SOURCES ui/widgets/KFontCollectionReader.cpp)
console_fuzz_target(protocol-elements SOURCES thirdparty/KGenericValueTable.cpp thirdparty/KGenericStringToValueTable.cpp
  thirdparty/KGenericFieldDescription.cpp thirdparty/KGenericProtocolRecord.cpp thirdparty/KGenericProcessProxy.cpp
  thirdparty/KGenericMessageDescription.cpp definitions/KDefinitionXmlReading.cpp)
console_fuzz_target(outside-xml)
console_fuzz_target(outside-json)
console_fuzz_target(generic-message-interpret SOURCES thirdparty/KGenericMessage.cpp thirdparty/KGenericMessageInterpret.cpp
  thirdparty/KGenericMessageDescription.cpp thirdparty/KGenericFieldDescription.cpp thirdparty/KGenericProcessProxy.cpp
  thirdparty/KGenericProtocolRecord.cpp thirdparty/KGenericStringToValueTable.cpp thirdparty/KGenericValueTable.cpp
  thirdparty/KGenericOutMessage.cpp dsp/KDSPGenericParameterID.cpp dsp/KDeviceGenericParameterID.cpp dsp/KDSPParameterID.cpp
  dsp/KGenericProtocolDescription.cpp dsp/KGenericProtocolParameter.cpp definitions/KDefinitionXmlReading.cpp
  definitions/KObjectDefinition.cpp definitions/KGenericProtocolDefinition.cpp definitions/KManufacturerDefinition.cpp)
console_fuzz_target(pembra-service SOURCES services/KPembraService.cpp services/KPembraServiceRequests.cpp
  services/KPembraReplyReader.cpp services/KDeviceService.cpp services/KPembraMessage.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  definitions/KDefinitionXmlReading.cpp
  discovery/KDeviceID.cpp discovery/KPembraDeviceID.cpp discovery/KLocalPassword.cpp net/KNetworkContext.cpp
  net/KNetworkThreadCleanupManager.cpp net/KNetworkTimerManager.cpp net/KSocketLayer.cpp net/KFraming.cpp
  net/KTCPPembraClient.cpp net/KTCPPembraClientConnection.cpp net/KTCPFramedConnection.cpp net/KTCPStreamLink.cpp
  net/KTCPProcessor.cpp net/KTCPProcessorKinds.cpp net/KTCPServer.cpp net/KUDPClient.cpp net/KUDPClientConnection.cpp
  net/KUDPFamilyServers.cpp net/KUDPServer.cpp net/KUDPProcessor.cpp)
console_fuzz_target(varlink-announcement SOURCES services/KVarlinkService.cpp services/KVarlinkConfigPacket.cpp
  services/KDeviceService.cpp discovery/KDeviceID.cpp discovery/KVarlinkDeviceID.cpp net/KUDPClient.cpp
  net/KUDPClientConnection.cpp net/KUDPServer.cpp net/KUDPProcessor.cpp net/KUDPFamilyServers.cpp net/KFraming.cpp
  net/KSocketLayer.cpp net/KNetworkContext.cpp net/KNetworkTimerManager.cpp net/KNetworkThreadCleanupManager.cpp)
console_fuzz_target(calvoria-replies SOURCES services/KCalvoriaWire.cpp services/KCalvoriaMessage.cpp
  services/KCalvoriaDSPMessages.cpp services/KCalvoriaCPUMessage.cpp services/KCalvoriaCPUDataMessages.cpp
  services/KCalvoriaCPUInfoMessages.cpp discovery/KCalvoriaDeviceID.cpp discovery/KDeviceID.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  definitions/KDefinitionXmlReading.cpp)
file(GLOB console_net_sources RELATIVE "${console_source_dir}" CONFIGURE_DEPENDS "${console_source_dir}/net/*.cpp")
console_fuzz_target(calvoria-service-udp SOURCES services/KCalvoriaService.cpp services/KCalvoriaConsoleRequests.cpp
  discovery/KSystemDeviceFile.cpp services/KDeviceService.cpp
  services/KCalvoriaWire.cpp services/KCalvoriaMessage.cpp services/KCalvoriaDSPMessages.cpp
  services/KCalvoriaCPUMessage.cpp services/KCalvoriaCPUInfoMessages.cpp services/KCalvoriaCPUDataMessages.cpp
  discovery/KCalvoriaDeviceID.cpp discovery/KDeviceID.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  services/KPembraMessage.cpp definitions/KDefinitionXmlReading.cpp ${console_net_sources})
console_fuzz_target(calvoria-console-requests SOURCES services/KCalvoriaService.cpp services/KCalvoriaConsoleRequests.cpp
  discovery/KSystemDeviceFile.cpp services/KDeviceService.cpp
  services/KCalvoriaWire.cpp services/KCalvoriaMessage.cpp services/KCalvoriaDSPMessages.cpp
  services/KCalvoriaCPUMessage.cpp services/KCalvoriaCPUInfoMessages.cpp services/KCalvoriaCPUDataMessages.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  services/KPembraMessage.cpp definitions/KDefinitionXmlReading.cpp ${console_net_sources})
console_fuzz_target(pembra-current-values SOURCES proxies/KPembraCurrentValueBlock.cpp dsp/KDSPParameterID.cpp
  dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp definitions/KDefinitionXmlReading.cpp)
console_fuzz_target(known-device-file SOURCES discovery/KKnownDeviceElements.cpp discovery/KPembraDeviceID.cpp
  discovery/KDanteDeviceID.cpp discovery/KVarlinkDeviceID.cpp)
console_fuzz_target(calvoria-current-values SOURCES proxies/KCalvoriaCurrentValueBlock.cpp compiler/images/KDSPCalvoriaNetlist.cpp
  compiler/images/KImageCacheFile.cpp
  compiler/images/KDSPKelvanNetlist.cpp dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp
  dsp/KDSPParameterAddress.cpp definitions/KDefinitionXmlReading.cpp)
console_fuzz_target(generic-packed SOURCES services/KGenericPackedDecoder.cpp dsp/KDSPGenericParameterID.cpp
  dsp/KDeviceGenericParameterID.cpp dsp/KDSPParameterID.cpp dsp/KGenericProtocolDescription.cpp dsp/KGenericProtocolParameter.cpp
  thirdparty/KGenericValueTable.cpp thirdparty/KGenericStringToValueTable.cpp thirdparty/KGenericMessageDescription.cpp
  thirdparty/KGenericFieldDescription.cpp thirdparty/KGenericProcessProxy.cpp thirdparty/KGenericProtocolRecord.cpp
  thirdparty/KGenericOutMessage.cpp definitions/KDefinitionXmlReading.cpp definitions/KObjectDefinition.cpp
  definitions/KGenericProtocolDefinition.cpp definitions/KManufacturerDefinition.cpp)
console_fuzz_target(generic-receive SOURCES services/KGenericDSPService.cpp services/KGenericPackedDecoder.cpp
  services/KDeviceService.cpp
  thirdparty/KGenericMessage.cpp thirdparty/KGenericMessageInterpret.cpp thirdparty/KGenericPeriodicMessageList.cpp
  thirdparty/KGenericMessageDescription.cpp thirdparty/KGenericFieldDescription.cpp thirdparty/KGenericProcessProxy.cpp
  thirdparty/KGenericProtocolRecord.cpp thirdparty/KGenericStringToValueTable.cpp thirdparty/KGenericValueTable.cpp
  thirdparty/KGenericOutMessage.cpp dsp/KDSPGenericParameterID.cpp dsp/KDeviceGenericParameterID.cpp dsp/KDSPParameterID.cpp
  dsp/KGenericProtocolDescription.cpp dsp/KGenericProtocolParameter.cpp definitions/KDefinitionXmlReading.cpp
  definitions/KObjectDefinition.cpp definitions/KGenericProtocolDefinition.cpp definitions/KManufacturerDefinition.cpp
  services/KPembraMessage.cpp ${console_net_sources})
console_fuzz_target(device-links)
console_fuzz_target(gallenta-control-list SOURCES proxies/KGallentaControlList.cpp)
console_fuzz_target(graph-band-values SOURCES ui/controlviews/KGraphElementValues.cpp ui/controlviews/KGraphFilterResponse.cpp
  ui/controlviews/KGraphFirResponse.cpp ui/controlviews/KGraphResponseTables.cpp)
console_fuzz_target(discovery-path SOURCES services/KPembraService.cpp services/KPembraServiceRequests.cpp
  services/KPembraReplyReader.cpp services/KPembraMessage.cpp discovery/KPembraDeviceID.cpp
  services/KCalvoriaService.cpp services/KCalvoriaConsoleRequests.cpp discovery/KSystemDeviceFile.cpp services/KDeviceService.cpp
  services/KCalvoriaWire.cpp services/KCalvoriaMessage.cpp services/KCalvoriaDSPMessages.cpp
  services/KCalvoriaCPUMessage.cpp services/KCalvoriaCPUInfoMessages.cpp services/KCalvoriaCPUDataMessages.cpp
  dsp/KDSPParameterID.cpp dsp/KDSPKelvanParameterID.cpp dsp/KDSPModuleReference.cpp dsp/KDSPParameterAddress.cpp
  definitions/KDefinitionXmlReading.cpp ${console_net_sources})
console_fuzz_target(image-decode)
