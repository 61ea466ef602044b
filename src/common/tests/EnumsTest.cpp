/*
 * Pins down the numeric values behind a range of enumerators and the results of two helper
 * functions, so that renumbering an enumeration shows up as a failed test.
 */
#include "CommonEnums.h"

#include <gtest/gtest.h>

TEST(Enums, ValuesThatCrossTheWire)
{
    EXPECT_EQ(toInt(Device_Model::MODEL_TAVO), 7);
    EXPECT_EQ(toInt(Device_Model::Model_R1_Amplifier), 8);
    EXPECT_EQ(toInt(Real_Device_Model::REAL_MODEL_R1_DSP_Amplifier), 14);
    EXPECT_EQ(toInt(Real_Device_Model::REAL_MODEL_UNKNOWN), 1000);
    EXPECT_EQ(toInt(TypeCode::LOW_SHV), 11);
    EXPECT_EQ(toInt(TypeCode::ALL_PASS), 17);
    EXPECT_EQ(toInt(TypeCode::CUSTOM), 100);
    EXPECT_EQ(toInt(enModelCode::Quorvel), 1);
    EXPECT_EQ(toInt(enModelCode::CROWN), 8);
    EXPECT_EQ(toInt(CustomerVersion::Castrane), 2);
    EXPECT_EQ(toInt(enShapeType::FIR_PLUS), 4);
    EXPECT_EQ(toInt(TAVOLimitersType::Spare3), 7);
    EXPECT_EQ(toInt(ProtocolCmd::protocolCmd_GetAmpLockLevel), 13);
    EXPECT_EQ(toInt(ProtocolCmd::ProtocolCmd_GetTAVODspStatus), 14);
    EXPECT_EQ(toInt(LogLevels::Debugging), 3);
    EXPECT_EQ(toInt(InputType::CobranetDSPOut), 5);
    EXPECT_EQ(toInt(AES3IfNoLink::IfNoLinkAnalog), 2);
    EXPECT_EQ(toInt(SourceType::ParallelFromCh2), 2);
}

TEST(Enums, RSeriesMembership)
{
    // Covers the integers from 0 to 9: 2 to 6 and 8 belong to the series, while 7, the value of
    // MODEL_TAVO, falls between them and does not.
    for (int v = 0; v <= 9; ++v) {
        const bool expected = (v >= 2 && v <= 6) || v == 8;
        EXPECT_EQ(isRSeries(static_cast<Device_Model>(v)), expected) << v;
    }
}

TEST(Enums, LockLevelsWithLocalPresetsMapBack)
{
    // Partially gives 1, the same as PartiallyNotLocalPreset, so both variants lead to one base
    // level.
    EXPECT_EQ(lockLevelBase(enLockLevel::LockedNotLocalPreset), 0);
    EXPECT_EQ(lockLevelBase(enLockLevel::PartiallyNotLocalPreset), 1);
    EXPECT_EQ(lockLevelBase(enLockLevel::NotLockedNotLocalPreset), 2);
    EXPECT_EQ(lockLevelBase(enLockLevel::Partially), 1);
}
