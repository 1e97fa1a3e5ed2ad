<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Language Name</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>پایگاه داده برنامه باز نشد. مطمئن شوید برنامه اجازه نوشتن در پوشه داده‌های خود را دارد و سپس دوباره آن را اجرا کنید.</translation>
    </message>
    <message>
        <source>DbBusy %1.</source>
        <translation>برنامه دیگری از کتابخانه شما (%1) استفاده می‌کند؛ آن را ببندید و دوباره تلاش کنید.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>خطای %1 در پایگاه داده رخ داد.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت بالا می‌برد و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث قطع شدن پخش شود.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Code Invalid.</source>
        <translation>این کد فعال‌سازی معتبر نیست.</translation>
    </message>
    <message>
        <source>Code Unknown.</source>
        <translation>هیچ دوره‌ای با این کد فعال‌سازی وجود ندارد.</translation>
    </message>
    <message>
        <source>Code Failed %1.</source>
        <translation>افزودن دوره ممکن نشد (خطای %1).</translation>
    </message>
    <message>
        <source>DB Kept %1.</source>
        <translation>با بازنشانی، پایگاه داده قدیمی به صورت یک نسخه تاریخ‌دار در %1 نگه داشته می‌شود.</translation>
    </message>
    <message>
        <source>DB Write.</source>
        <translation>برنامه نمی‌تواند در فایل پایگاه داده‌اش ذخیره کند، پس آنچه اکنون انجام می‌دهید (موقعیت‌ها، تنظیمات، دانلودها، نتیجه‌ها) نگه داشته نمی‌شود. کمی فضای دیسک آزاد کنید یا این فایل را قابل نوشتن کنید:</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدید برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود؛ لطفاً نسخه جدید را دانلود و نصب کنید.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دانلود نسخه جدید</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هنگام اتصال به سرور، خطای شبکه %1 رخ داد.</translation>
    </message>
    <message>
        <source>App Net Reason %1.</source>
        <translation>اتصال به سرور دوره برقرار نشد: %1.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>هنگام پردازش فایل خطایی رخ داد؛ اگر دوباره تکرار شد، فایل را حذف کنید و دوباره دانلود کنید.</translation>
    </message>
    <message>
        <source>File Damaged.</source>
        <translation>فایل دانلودشده آسیب دیده است. برای پخش، آن را دوباره دانلود کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل بارگذاری نشده یا ناشر آن را از سرور حذف کرده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>پخش این فایل به نسخه جدیدتری از برنامه نیاز دارد.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارگذاری این فایل هنوز کامل نشده است.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این مطلب به یکی از دلایل نگذراندن آزمون پیش‌نیاز، پرداخت نکردن اقساط یا ... ممکن نیست. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دانلود دوباره</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Course Ended.</source>
        <translation>دسترسی شما به این دوره به پایان رسیده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>Course Gone.</source>
        <translation>این دوره دیگر روی سرور وجود ندارد.</translation>
    </message>
    <message>
        <source>Course Unread.</source>
        <translation>این دوره از کتابخانه خوانده نشد. آن را دوباره از فهرست دوره‌ها انتخاب کنید یا با کد فعال‌سازی دوباره اضافه کنید.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه در بالا</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش یا پنهان کردن نوار کناری</translation>
    </message>
    <message>
        <source>No Sound Device.</source>
        <translation>دستگاه صدا در دسترس نیست: ویدیو بدون صدا پخش می‌شود.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>پخش‌کننده</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>پخش/توقف</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>زیرنویس</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موقعیت پخش</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 از %2</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>بدون زیرنویس</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>زیرنویس %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>قطع/وصل صدا</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>بلندی صدا</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Rate</source>
        <translation>سرعت پخش</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 File?</source>
        <translation>
            <numerusform>آیا مطمئن هستید که می‌خواهید %n فایل %1 را حذف کنید؟</numerusform>
            <numerusform>آیا مطمئن هستید که می‌خواهید %n فایل %1 را حذف کنید؟</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>ویدئو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوتی</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>متن</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>آزمون</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Exam Preq</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Exam Mark %1</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>مدت آزمون: %1 دقیقه</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message>
        <source>Wait Minutes %1</source>
        <translation>%1 دقیقه</translation>
    </message>
    <message>
        <source>Wait Hours %1</source>
        <translation>%1 ساعت</translation>
    </message>
    <message>
        <source>Wait Days %1</source>
        <translation>%1 روز</translation>
    </message>
    <message>
        <source>Exam Net.</source>
        <translation>ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>شرکت مجدد در آزمون پس از: %1</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Welcome.</source>
        <translation>خوش آمدید</translation>
    </message>
    <message>
        <source>Welcome Help.</source>
        <translation>کتابخانه شما هنوز دوره‌ای ندارد. برای افزودن دوره، کد فعال‌سازی را از صفحه وب دوره در کادر زیر وارد کنید یا پیوند فعال‌سازی دوره را باز کنید.</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحه دانلود</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 Files?</source>
        <translation>
            <numerusform>آیا مطمئن هستید که می‌خواهید %n فایل %1 را حذف کنید؟</numerusform>
            <numerusform>آیا مطمئن هستید که می‌خواهید %n فایل %1 را حذف کنید؟</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>با حذف دوره، فایل‌های آن حذف نمی‌شوند. آیا مطمئن هستید که می‌خواهید %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>افزودن همه فایل‌های دوره به فهرست دانلود</translation>
    </message>
    <message>
        <source>Keep Files</source>
        <translation>فایل‌ها همان‌جا بمانند</translation>
    </message>
    <message>
        <source>Move Files</source>
        <translation>انتقال فایل‌ها</translation>
    </message>
    <message>
        <source>Move %1 Files?</source>
        <translation>آیا می‌خواهید فایل‌های دانلودشده %1 هم به مکان جدید منتقل شوند؟</translation>
    </message>
    <message>
        <source>Move Space %1 %2.</source>
        <translation>فضای کافی روی %1 برای فایل‌ها وجود ندارد: %2 مگابایت فضای بیشتر لازم است.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دانلود</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلی به فهرست دانلود اضافه نشده است.&lt;/b&gt;&lt;br&gt;برای افزودن فایل به فهرست دانلود، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را انتخاب کنید.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;br&gt;برای فعال کردن دانلود زمان‌بندی‌شده، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>متوقف شده</translation>
    </message>
    <message>
        <source>Starts At %1.</source>
        <translation>شروع در ساعت %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دانلود</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی روی دیسک برای ذخیره فایل وجود نداشت.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دانلود برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این مطلب به یکی از دلایل نگذراندن آزمون پیش‌نیاز، پرداخت نکردن اقساط یا ... ممکن نیست. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Missing.</source>
        <translation>دوره این فایل دیگر در کتابخانه نیست.</translation>
    </message>
    <message>
        <source>File Version.</source>
        <translation>بخش ذخیره‌شده این فایل قالب ناشناخته‌ای دارد. فایل را حذف کنید و دوباره دانلود کنید.</translation>
    </message>
    <message>
        <source>DL Short %1 %2.</source>
        <translation>سرور فقط %1 از %2 مگابایت این فایل را دارد. پس از به‌روزرسانی دوره دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>Low File.</source>
        <translation>کم‌پیچیدگی</translation>
    </message>
    <message>
        <source>Size %1 %2.</source>
        <translation>%1 / %2 مگابایت</translation>
    </message>
    <message>
        <source>Speed KB %1.</source>
        <translation>%1 کیلوبایت/ثانیه</translation>
    </message>
    <message>
        <source>Speed MB %1.</source>
        <translation>%1 مگابایت/ثانیه</translation>
    </message>
    <message>
        <source>Left S %1.</source>
        <translation>%1 ثانیه</translation>
    </message>
    <message>
        <source>Left M %1.</source>
        <translation>%1 دقیقه</translation>
    </message>
    <message>
        <source>Left H %1 %2.</source>
        <translation>%1 ساعت و %2 دقیقه</translation>
    </message>
    <message>
        <source>File Space %1 %2.</source>
        <translation>فضای کافی روی %1 وجود ندارد: %2 مگابایت فضای بیشتر لازم است.</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>همین حالا دانلود شود</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>DL Failed %1 %2.</source>
        <translation>دانلود از %1 انجام نشد: %2.</translation>
    </message>
    <message>
        <source>DL Not Stored %1 %2.</source>
        <translation>این درس هنوز دانلود نشده است و دانلود آن از %1 انجام نشد: %2.</translation>
    </message>
</context>
<context>
    <name>NetText</name>
    <message>
        <source>Net Status %1.</source>
        <translation>سرور با کد وضعیت HTTP %1 پاسخ داد</translation>
    </message>
    <message>
        <source>Net Cert Name.</source>
        <translation>گواهی سرور برای نام دیگری صادر شده است</translation>
    </message>
    <message>
        <source>Net Cert Expired.</source>
        <translation>گواهی سرور منقضی شده است</translation>
    </message>
    <message>
        <source>Net Cert Early.</source>
        <translation>گواهی سرور هنوز معتبر نشده است: تاریخ و ساعت رایانه را بررسی کنید</translation>
    </message>
    <message>
        <source>Net Cert Untrusted.</source>
        <translation>گواهی سرور مورد اعتماد نیست</translation>
    </message>
    <message>
        <source>Net Refused.</source>
        <translation>سرور اتصال را نپذیرفت</translation>
    </message>
    <message>
        <source>Net No Host.</source>
        <translation>نام سرور پیدا نشد</translation>
    </message>
    <message>
        <source>Net Timeout.</source>
        <translation>سرور به‌موقع پاسخ نداد</translation>
    </message>
    <message>
        <source>Net Closed.</source>
        <translation>سرور اتصال را بست</translation>
    </message>
    <message>
        <source>Net Offline.</source>
        <translation>اتصال شبکه برقرار نیست</translation>
    </message>
    <message>
        <source>Net Other %1.</source>
        <translation>خطای شبکه %1</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از جای قبلی هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با تغییر فوکوس پنجره</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دانلود شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه زمانی باز باشد.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دانلود فایل سبک‌تر (کم‌پیچیدگی)</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای مونو</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>باز کردن پوشهٔ گزارش برنامه</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>برنامه بازنشانی شود؟ همه دوره‌ها از کتابخانه حذف می‌شوند، اما فایل‌هایشان روی دیسک باقی می‌مانند.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>راه‌اندازی مجدد</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از راه‌اندازی مجدد برنامه اعمال می‌شود.</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Offline Notice.</source>
        <translation>آفلاین: دوره ذخیره‌شده نمایش داده می‌شود</translation>
    </message>
    <message>
        <source>Close Notice</source>
        <translation>بستن پیام</translation>
    </message>
</context>
<context>
    <name>WCode</name>
    <message>
        <source>Activation Code</source>
        <translation>کد فعال‌سازی</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Download Segment</source>
        <translation>افزودن این بخش به فهرست دانلود</translation>
    </message>
</context>
<context>
    <name>CourseMove</name>
    <message>
        <source>Moving Files %1.</source>
        <translation>در حال انتقال فایل‌های دوره به %1 …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Move Failed %1.</source>
        <translation>انتقال فایل‌ها ممکن نشد (%1). دوره همچنان از مکان قبلی استفاده می‌کند.</translation>
    </message>
</context>
</TS>
