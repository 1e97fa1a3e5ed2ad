<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Language Name</source>
        <translation>English</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program's database could not be opened. Make sure the program may write to its data folder, then start it again.</translation>
    </message>
    <message>
        <source>DbBusy %1.</source>
        <translation>Another program is using your library (%1); close it and try again.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>Database error %1 occurred.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Code Invalid.</source>
        <translation>This is not a valid activation code.</translation>
    </message>
    <message>
        <source>Code Unknown.</source>
        <translation>No course has this activation code.</translation>
    </message>
    <message>
        <source>Code Failed %1.</source>
        <translation>The course could not be added (error %1).</translation>
    </message>
    <message>
        <source>DB Kept %1.</source>
        <translation>Resetting keeps the old database as a dated copy in %1.</translation>
    </message>
    <message>
        <source>DB Write.</source>
        <translation>The program cannot save to its database file, so what you do now (positions, settings, downloads, results) is not kept. Free some disk space or make this file writable:</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and install the new version.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>Network error %1 occurred while connecting to the server.</translation>
    </message>
    <message>
        <source>App Net Reason %1.</source>
        <translation>Could not connect to the course server: %1.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error %1 in playing audio.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occurred while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>An error occurred while processing the file, if it happens again, delete the file and download it again.</translation>
    </message>
    <message>
        <source>File Damaged.</source>
        <translation>The downloaded file is damaged. Redownload it to play it.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occurred while playing the file.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occurred.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Package Support</translation>
    </message>
    <message>
        <source>Course Ended.</source>
        <translation>Your access to this course has ended. Contact support for more information.</translation>
    </message>
    <message>
        <source>Course Gone.</source>
        <translation>This course no longer exists on the server.</translation>
    </message>
    <message>
        <source>Course Unread.</source>
        <translation>This course could not be read from the library. Choose it again in the course list, or add it again with its activation code.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Sidebar</translation>
    </message>
    <message>
        <source>No Sound Device.</source>
        <translation>No sound device: the video plays without sound.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Sidebar</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>Captions</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>Captions Off</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Track %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Rate</source>
        <translation>Rate</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 File?</source>
        <translation>
            <numerusform>Are you sure you want to delete %n file of %1?</numerusform>
            <numerusform>Are you sure you want to delete %n files of %1?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>Exam</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Exam Preq</source>
        <translation>Required for the next lessons</translation>
    </message>
    <message>
        <source>Exam Mark %1</source>
        <translation>Pass mark: %1% correct</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>Time limit: %1 min</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message>
        <source>Wait Minutes %1</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Wait Hours %1</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>Wait Days %1</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>Exam Net.</source>
        <translation>Could not reach the server.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>The time for this exam is over.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>You can take the exam again in: %1</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>%1 of %2 answers correct: you passed.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>%1 of %2 answers correct: below the pass mark.</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Welcome.</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>Welcome Help.</source>
        <translation>Your library has no courses yet. To add one, enter the activation code from the course's web page below, or open the course's activation link.</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 Files?</source>
        <translation>
            <numerusform>Are you sure you want to delete %n file of %1?</numerusform>
            <numerusform>Are you sure you want to delete %n files of %1?</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>Add Course to Download List</translation>
    </message>
    <message>
        <source>Keep Files</source>
        <translation>Keep Files There</translation>
    </message>
    <message>
        <source>Move Files</source>
        <translation>Move Files</translation>
    </message>
    <message>
        <source>Move %1 Files?</source>
        <translation>Do you want to move the downloaded files of %1 to the new location as well?</translation>
    </message>
    <message>
        <source>Move Space %1 %2.</source>
        <translation>There is not enough disk space on %1 for the files: %2 MB more is needed.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;br&gt;To add a file to the download list, right-click on it and select Add to Download List.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;br&gt;To activate the scheduled download, set the start and end time of the download in the program settings.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>Starts At %1.</source>
        <translation>starts at %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Missing.</source>
        <translation>The course of this file is no longer in the library.</translation>
    </message>
    <message>
        <source>File Version.</source>
        <translation>The saved part of this file has an unknown format. Delete the file and download it again.</translation>
    </message>
    <message>
        <source>DL Short %1 %2.</source>
        <translation>The server has only %1 of the %2 MB of this file. Try again after the course is updated.</translation>
    </message>
    <message>
        <source>Low File.</source>
        <translation>low complexity</translation>
    </message>
    <message>
        <source>Size %1 %2.</source>
        <translation>%1 / %2 MB</translation>
    </message>
    <message>
        <source>Speed KB %1.</source>
        <translation>%1 KB/s</translation>
    </message>
    <message>
        <source>Speed MB %1.</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>Left S %1.</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Left M %1.</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Left H %1 %2.</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>File Space %1 %2.</source>
        <translation>There is not enough disk space on %1: %2 MB more is needed.</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>Download Now</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>DL Failed %1 %2.</source>
        <translation>Downloading from %1 failed: %2.</translation>
    </message>
    <message>
        <source>DL Not Stored %1 %2.</source>
        <translation>This lesson has not been downloaded yet, and downloading it from %1 failed: %2.</translation>
    </message>
</context>
<context>
    <name>NetText</name>
    <message>
        <source>Net Status %1.</source>
        <translation>the server answered with HTTP status %1</translation>
    </message>
    <message>
        <source>Net Cert Name.</source>
        <translation>the server&apos;s certificate is made out to another name</translation>
    </message>
    <message>
        <source>Net Cert Expired.</source>
        <translation>the server&apos;s certificate has expired</translation>
    </message>
    <message>
        <source>Net Cert Early.</source>
        <translation>the server&apos;s certificate is not valid yet: check the computer&apos;s date and clock</translation>
    </message>
    <message>
        <source>Net Cert Untrusted.</source>
        <translation>the server&apos;s certificate is not trusted</translation>
    </message>
    <message>
        <source>Net Refused.</source>
        <translation>the server refused the connection</translation>
    </message>
    <message>
        <source>Net No Host.</source>
        <translation>the server&apos;s name could not be found</translation>
    </message>
    <message>
        <source>Net Timeout.</source>
        <translation>the server did not answer in time</translation>
    </message>
    <message>
        <source>Net Closed.</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>Net Offline.</source>
        <translation>there is no network connection</translation>
    </message>
    <message>
        <source>Net Other %1.</source>
        <translation>network error %1</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>Open Log Folder</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Reset the program? All courses will leave the library; their files stay on the disk.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language is used after the program restarts.</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Offline Notice.</source>
        <translation>Offline: showing the saved course</translation>
    </message>
    <message>
        <source>Close Notice</source>
        <translation>Close Notice</translation>
    </message>
</context>
<context>
    <name>WCode</name>
    <message>
        <source>Activation Code</source>
        <translation>Activation Code</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Download Segment</source>
        <translation>Add Section to Download List</translation>
    </message>
</context>
<context>
    <name>CourseMove</name>
    <message>
        <source>Moving Files %1.</source>
        <translation>Moving the course files to %1 …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Move Failed %1.</source>
        <translation>The files could not be moved (%1). The course still uses its old location.</translation>
    </message>
</context>
</TS>
