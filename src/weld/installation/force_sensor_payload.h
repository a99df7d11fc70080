/*
 * Declares the calibration, payload and freedrive calls of the installation on one object, which
 * keeps the last calibration result and the postures between calls. The calibration calls depend
 * on each other through that result, while the payload and freedrive calls can be made at any
 * time.
 */
#pragma once

#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/installation_api_provider.h>
#include <velk_scope/payload.h>
#include <velk_scope/payload_model.h>
#include <velk_sdk/robot_algorithm.h>

#include "installation/device_service/installation_controller_connection.h"

// The installation's force sensor and payloads: calibrating the arm's
// built-in sensor from three taught postures, applying the result on the
// controller, the installation's payload entries and freedrive.
class ForceSensorPayload
{
public:
    using JointSets = std::vector<std::pair<std::string, std::vector<double>>>;
    using CalibrationResult = tesk::common_interface::ForceSensorCalibResultWithError;

    ForceSensorPayload(
        InstallationControllerConnection& controller, std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api);

    static JointSets defaultCalibrationPostures();

    std::shared_ptr<tesk::velk_scope::PayloadModel> payloadModel() const;
    QStringList payloadNames() const;
    std::shared_ptr<tesk::velk_scope::Payload> addPayload(double mass, const std::vector<double>& centreOfGravity);
    void removePayload(const std::string& name);
    void makeActive(const QString& name);

    bool prepareCalibration();
    // Fills both vectors from one robot state; they are valid only when it returns true.
    bool readPoint(std::vector<double>& jointPositions, std::vector<double>& forceReading);
    bool calibrate(
        const std::vector<std::vector<double>>& jointPositions, const std::vector<std::vector<double>>& forceReadings);
    // A reference into this object: the next successful calibrate() changes what it shows.
    const CalibrationResult& result() const;
    void applyResult(std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy);

    const JointSets& calibrationPostures() const;
    void setCalibrationPostures(JointSets postures);

    bool isFreedriveEnabled();
    int setFreedrive(bool on);

private:
    // Held by reference, so the connection must outlive this object.
    InstallationControllerConnection& m_controller;
    std::shared_ptr<tesk::velk_scope::InstallationApiProvider> m_api;
    // Null when the installation API was absent at construction.
    std::shared_ptr<tesk::velk_scope::PayloadModel> m_payloadModel;
    // Written by calibrate() and sent by applyResult().
    CalibrationResult m_result;
    // A vector of pairs, so the postures keep their order.
    JointSets m_postures;
};
