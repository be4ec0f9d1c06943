// The main window over the sample catalogue, in an installation directory of
// its own (empty but for data/), with every message box recorded.
#pragma once

#include "DataProvider/Unit_DataBase.h"
#include "forms/MainForm.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeCatalogue.h"
#include "viewer/Unit_BookTab.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public ::testing::Test
{
protected:
    // The trees read the sample catalogue; the tabs decipher its standards.
    static void SetUpTestSuite()
    {
        catalogue = new TDataBase(sampleDir, testCataloguePassword());
        setTreeCatalogue(catalogue);
        TBookViewTab::SetDocumentKey(testDocumentKey());
    }
    static void TearDownTestSuite()
    {
        CatalogueSearchRunner::waitForWorkers(20000);
        setTreeCatalogue(nullptr);
        delete catalogue;
        catalogue = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(install.path() + QStringLiteral("/data")));
        form = std::make_unique<TFormMain>();
        form->InstallDir = install.path();
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
    }

    static inline TDataBase *catalogue = nullptr;
    QTemporaryDir install;
    MsgBoxRecorder boxes;
    std::unique_ptr<TFormMain> form;
};
